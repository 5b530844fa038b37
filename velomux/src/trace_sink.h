// The frame trace's platform part, one file per platform (posix/, windows/): where the trace goes,
// and the number each line gives its thread. The trace is written by calls that hold the link's
// lock, so a target never makes a writer wait: what it cannot take at once is handed back,
// whether it is a terminal nobody reads, one paused with Ctrl+S, a full pipe or a failing disk.
#pragma once

#include <cstddef>
#include <memory>

namespace velomux::trace {

class Sink {
  public:
    Sink() = default;
    virtual ~Sink() = default;
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;

    // Hands over as much of `size` bytes as the target takes now without waiting: all, the
    // first part, or nothing (0).
    virtual size_t Offer(const char* data, size_t size) = 0;
};

// The target VELOMUX_TRACE names, "stderr" for the standard error. Null when there is to be no
// trace; then one line on the standard error says why, if it can be said without waiting.
std::unique_ptr<Sink> OpenSink(const char* name);

// The calling thread's number as the system's own tools show it.
unsigned long ThreadId();

}  // namespace velomux::trace
