// Waiting on a POSIX descriptor against a deadline.
#pragma once

#include <poll.h>

#include <cerrno>

#include "deadline.h"

namespace velomux {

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
