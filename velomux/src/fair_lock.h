// The lock of one head. Callers are served in the order they asked, so a thread that calls
// again at once cannot take the lock back ahead of a thread that was already waiting; and a close
// goes before every call still waiting, so it waits at most for the call in flight.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace velomux {

class FairLock {
  public:
    // Waits for every caller that asked before.
    void Lock();
    // Waits only for the holder (and for other callers of LockFirst).
    void LockFirst();
    void Unlock();

  private:
    std::mutex mutex_;
    std::condition_variable turn_;
    bool held_ = false;
    uint64_t nextTicket_ = 0;  // the ticket the next caller of Lock draws
    uint64_t serving_ = 0;     // the ticket whose turn it is
    int firstWaiting_ = 0;     // callers of LockFirst not yet served
    bool holderHasTicket_ = false;
};

// Holds the lock for one scope, taken in turn or first.
class FairGuard {
  public:
    enum class Turn { InOrder, First };
    explicit FairGuard(FairLock& lock, Turn turn = Turn::InOrder) : lock_(lock) {
        if (turn == Turn::First) {
            lock_.LockFirst();
        } else {
            lock_.Lock();
        }
    }
    ~FairGuard() { lock_.Unlock(); }
    FairGuard(const FairGuard&) = delete;
    FairGuard& operator=(const FairGuard&) = delete;

  private:
    FairLock& lock_;
};

}  // namespace velomux
