#pragma once

#include <poll.h>

#include <cerrno>
#include <chrono>

namespace velomux {

// A point on the monotonic clock by which a transfer must be done.
class Deadline {
  public:
    explicit Deadline(int limitMs)
        : end_(std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs)) {}

    // Milliseconds left, rounded up so poll() never wakes just before the end; 0 once passed.
    int RemainingMs() const {
        const auto left = end_ - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) {
            return 0;
        }
        return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
    }
    bool Passed() const { return std::chrono::steady_clock::now() >= end_; }

  private:
    std::chrono::steady_clock::time_point end_;
};

// Waits until `fd` is ready for `events` or the deadline passes. Returns the revents, 0 on
// time-out, -1 when poll() itself fails.
inline int WaitFor(int fd, short events, const Deadline& deadline) {
    for (;;) {
        pollfd entry{fd, events, 0};
        const int ready = poll(&entry, 1, deadline.RemainingMs());
        if (ready > 0) {
            return entry.revents;
        }
        if (ready == 0) {
            return 0;
        }
        if (errno != EINTR) {
            return -1;
        }
    }
}

}  // namespace velomux
