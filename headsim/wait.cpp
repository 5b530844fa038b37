/*
 * Blocks threads on poll or the monotonic clock until a deadline passes or a descriptor has
 * something to report. signal() raises the eventfd's count, which pauseUnlessReadable sees as
 * readable until drain() reads it back to zero. Timed waits keep one fixed deadline, so an
 * interruption costs a retry and no extra time.
 */
#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

#include "wait.h"

namespace headsim::detail {

void throwErrno(const char* what) {
    // Reads errno here, so no call that may change it can stand between the failure and this one.
    throw std::system_error(errno, std::generic_category(), what);
}

Waker::Waker() {
    fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd_ < 0) {
        throwErrno("eventfd");
    }
}

Waker::~Waker() {
    close(fd_);
}

void Waker::signal() {
    const uint64_t one = 1;
    while (write(fd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void Waker::drain() {
    uint64_t count = 0;
    while (read(fd_, &count, sizeof count) < 0 && errno == EINTR) {
    }
}

int pollTimeoutUntil(Clock::time_point deadline) {
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) {
        return 0;
    }
    // Rounding up keeps poll from waking early and spinning: 0.2 ms becomes 1. The cap keeps the
    // result within int.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return ms > 1'000'000'000 ? 1'000'000'000 : static_cast<int>(ms);
}

bool pauseUnlessReadable(std::chrono::nanoseconds duration, int fdA, int fdB) {
    const auto deadline = Clock::now() + duration;
    for (;;) {
        pollfd fds[2] = {{fdA, POLLIN, 0}, {fdB, POLLIN, 0}};  // poll skips negative fds
        const int ready = poll(fds, 2, pollTimeoutUntil(deadline));
        if (ready > 0) {
            return false;
        }
        if (ready == 0 && Clock::now() >= deadline) {
            return true;
        }
        // EINTR or an early timeout (poll rounds to milliseconds): wait on.
    }
}

bool readableNow(int fd) {
    pollfd entry{fd, POLLIN, 0};
    return poll(&entry, 1, 0) > 0;
}

void sleepUntil(Clock::time_point deadline) {
    // steady_clock is CLOCK_MONOTONIC on Linux.
    const auto since = deadline.time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
    timespec at{};
    // Splits the deadline for timespec: 2.5 s becomes 2 and 500,000,000 ns.
    at.tv_sec = static_cast<time_t>(seconds.count());
    at.tv_nsec = static_cast<long>(std::chrono::nanoseconds(since - seconds).count());
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
}

}  // namespace headsim::detail
