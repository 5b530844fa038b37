// Waiting helpers of the servers: a wake-up event that stops a worker promptly, pauses that the
// wake-up cuts short, and precise sleeps to absolute deadlines for pacing.
#pragma once

#include <chrono>

#include "frame.h"

namespace headsim::detail {

// Waits `duration` unless `fdA` or `fdB` (either may be -1) becomes readable or hung up: true
// if the whole pause ran.
bool pauseUnlessReadable(std::chrono::nanoseconds duration, int fdA, int fdB);

// An eventfd. Once signalled it stays readable until drained, so every wait sees it.
class Waker {
  public:
    Waker();  // throws std::system_error
    ~Waker();
    Waker(const Waker&) = delete;
    Waker& operator=(const Waker&) = delete;
    int fd() const { return fd_; }
    void signal();
    void drain();
    // Waits `duration` unless the waker is (or becomes) signalled: true if the whole pause ran.
    bool pause(std::chrono::nanoseconds duration) const {
        return pauseUnlessReadable(duration, fd_, -1);
    }

  private:
    int fd_ = -1;
};

// True when `fd` is readable (or hung up) right now.
bool readableNow(int fd);

// Sleeps until `deadline` on the monotonic clock (clock_nanosleep, absolute).
void sleepUntil(Clock::time_point deadline);

// Milliseconds to wait in poll() until `deadline` (rounded up, at least 0).
int pollTimeoutUntil(Clock::time_point deadline);

// Throws std::system_error for errno with the given context.
[[noreturn]] void throwErrno(const char* what);

}  // namespace headsim::detail
