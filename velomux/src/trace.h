// Frame trace: when VELOMUX_TRACE names a file (or "stderr"), every step of an exchange is
// appended there as one line
//
//     <monotonic microseconds> <thread id> <event>[ <details>]
//
// with bytes in hexadecimal. The variable is read once, on the first event. While it is unset,
// each call site costs one load and one branch that is never taken. A name is traced to when it
// is a regular file, and on POSIX also a character device (a terminal), opened without
// blocking; anything else (a named pipe, a folder, a file that cannot be opened, on Windows a
// device name such as COM1 or NUL, refused before anything opens it) leaves the trace off with
// one line on stderr.
// Tracing never changes a result, never touches errno and never waits: a line the target cannot
// take at once is dropped and counted, and the next line it takes is "lost N lines".
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace velomux::trace {

namespace detail {
// 0 not yet decided, 1 off, 2 on.
extern std::atomic<int> g_state;
int Decide();
void WriteBytes(const char* event, const uint8_t* bytes, size_t count);
void WriteText(const char* event, const char* format, ...);
}  // namespace detail

inline bool On() {
    int state = detail::g_state.load(std::memory_order_acquire);
    if (state == 0) [[unlikely]] {
        state = detail::Decide();
    }
    return state == 2;
}

// "<event> 02 80 00 ..."
inline void Bytes(const char* event, const uint8_t* bytes, size_t count) {
    if (On()) [[unlikely]] {
        detail::WriteBytes(event, bytes, count);
    }
}

// "<event> <printf-formatted details>"; the arguments are only formatted when tracing is on.
template <class... Args>
inline void Text(const char* event, const char* format, Args... args) {
    if (On()) [[unlikely]] {
        detail::WriteText(event, format, args...);
    }
}

inline void Event(const char* event) {
    if (On()) [[unlikely]] {
        detail::WriteText(event, "");
    }
}

}  // namespace velomux::trace
