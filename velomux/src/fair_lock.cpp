#include "fair_lock.h"

namespace velomux {

void FairLock::Lock() {
    std::unique_lock guard(mutex_);
    const uint64_t ticket = nextTicket_++;
    turn_.wait(guard, [&] { return !held_ && firstWaiting_ == 0 && serving_ == ticket; });
    held_ = true;
    holderHasTicket_ = true;
}

void FairLock::LockFirst() {
    std::unique_lock guard(mutex_);
    ++firstWaiting_;
    turn_.wait(guard, [&] { return !held_; });
    --firstWaiting_;
    held_ = true;
    holderHasTicket_ = false;
}

void FairLock::Unlock() {
    {
        std::lock_guard guard(mutex_);
        held_ = false;
        if (holderHasTicket_) {
            ++serving_;
        }
    }
    // Every waiter checks whether it is next; there are only ever a few.
    turn_.notify_all();
}

}  // namespace velomux
