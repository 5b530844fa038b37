#include "trace.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "trace_sink.h"

namespace velomux::trace {
namespace detail {

std::atomic<int> g_state{0};

}  // namespace detail

namespace {

constexpr int kOff = 1;
constexpr int kOn = 2;
// Header, event and the hex of a whole 256-byte frame fit.
constexpr size_t kLineSize = 1024;

// The trace must not disturb a failure that is about to read errno.
class KeepErrno {
  public:
    KeepErrno() : saved_(errno) {}
    ~KeepErrno() { errno = saved_; }
    KeepErrno(const KeepErrno&) = delete;
    KeepErrno& operator=(const KeepErrno&) = delete;

  private:
    int saved_;
};

std::once_flag g_decided;
// Guards the sink, the rest of a line it took only in part, and the count of lost lines.
std::mutex g_mutex;
Sink* g_sink = nullptr;  // kept for the life of the process
char g_rest[kLineSize];
size_t g_restSize = 0;
unsigned long long g_lost = 0;

// Starts a line: timestamp, thread and event. Returns the length written.
size_t Header(char* line, const char* event) {
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    const int n = std::snprintf(line, kLineSize, "%lld %lu %s", static_cast<long long>(micros),
                                ThreadId(), event);
    return n < 0 ? 0 : std::min(static_cast<size_t>(n), kLineSize - 1);
}

// Hands a whole line to the sink. A line it takes in part is finished before anything else;
// one it takes nothing of is lost. Under g_mutex.
bool StartLine(const char* line, size_t length) {
    const size_t taken = g_sink->Offer(line, length);
    if (taken == 0) {
        return false;
    }
    if (taken < length) {
        g_restSize = length - taken;
        std::memcpy(g_rest, line + taken, g_restSize);
    }
    return true;
}

// Under g_mutex. True when the line before (the rest of it) is out.
bool FinishRest() {
    if (g_restSize > 0) {
        const size_t taken = g_sink->Offer(g_rest, g_restSize);
        g_restSize -= taken;
        std::memmove(g_rest, g_rest + taken, g_restSize);
    }
    return g_restSize == 0;
}

// Never waits: while the sink takes nothing (a terminal nobody reads or one paused with Ctrl+S,
// a full pipe), lines are counted instead, and the first line it takes again says how many.
void Emit(char* line, size_t length) {
    if (length > kLineSize - 2) {
        length = kLineSize - 2;
    }
    line[length++] = '\n';
    std::lock_guard guard(g_mutex);
    if (g_sink == nullptr) {
        return;
    }
    if (!FinishRest()) {
        ++g_lost;
        return;
    }
    if (g_lost > 0) {
        char notice[kLineSize];
        size_t size = Header(notice, "lost");
        const int n = std::snprintf(notice + size, kLineSize - size, " %llu line%s\n", g_lost,
                                    g_lost == 1 ? "" : "s");
        size += n < 0 ? 0 : static_cast<size_t>(n);
        if (!StartLine(notice, size)) {
            ++g_lost;
            return;
        }
        g_lost = 0;
        if (!FinishRest()) {
            g_lost = 1;
            return;
        }
    }
    if (!StartLine(line, length)) {
        ++g_lost;
    }
}

}  // namespace

namespace detail {

int Decide() {
    KeepErrno keep;
    // Not under g_mutex: lines of other threads need not wait for the open.
    std::call_once(g_decided, [] {
        const char* name = std::getenv("VELOMUX_TRACE");
        Sink* sink = name != nullptr && *name != '\0' ? OpenSink(name).release() : nullptr;
        {
            std::lock_guard guard(g_mutex);
            g_sink = sink;
        }
        g_state.store(sink != nullptr ? kOn : kOff, std::memory_order_release);
    });
    return g_state.load(std::memory_order_acquire);
}

void WriteBytes(const char* event, const uint8_t* bytes, size_t count) {
    KeepErrno keep;
    char line[kLineSize];
    size_t length = Header(line, event);
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (size_t i = 0; i < count && length + 4 < kLineSize; ++i) {
        line[length++] = ' ';
        line[length++] = kDigits[bytes[i] >> 4];
        line[length++] = kDigits[bytes[i] & 0x0F];
    }
    Emit(line, length);
}

void WriteText(const char* event, const char* format, ...) {
    KeepErrno keep;
    char line[kLineSize];
    size_t length = Header(line, event);
    if (format[0] != '\0' && length + 1 < kLineSize) {
        char details[kLineSize];
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(details, sizeof details, format, args);
        va_end(args);
        if (n > 0) {
            const int added = std::snprintf(line + length, kLineSize - length, " %s", details);
            length = std::min(length + static_cast<size_t>(added), kLineSize - 1);
        }
    }
    Emit(line, length);
}

}  // namespace detail
}  // namespace velomux::trace
