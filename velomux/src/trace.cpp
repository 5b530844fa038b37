#include "trace.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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
std::mutex g_mutex;  // guards g_sink and the order of lines
std::FILE* g_sink = nullptr;

#if !defined(_WIN32)
// The trace file as a stream: a regular file (created when missing) or a character device such
// as a terminal, opened without blocking so that a named pipe without a reader, or a device that
// waits, cannot hold up the call that happened to be first. Anything else is skipped, said once.
std::FILE* OpenTraceFile(const char* name) {
    const auto skip = [name](const char* why) -> std::FILE* {
        std::fprintf(stderr, "velomux: VELOMUX_TRACE %s: %s; no trace\n", name, why);
        return nullptr;
    };
    struct stat named {};
    if (stat(name, &named) == 0 && !S_ISREG(named.st_mode) && !S_ISCHR(named.st_mode)) {
        return skip("neither a regular file nor a terminal or other character device");
    }
    // Appended, not inherited by children.
    const int fd = open(name, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        return skip(std::strerror(errno));
    }
    struct stat opened {};
    if (fstat(fd, &opened) != 0 || (!S_ISREG(opened.st_mode) && !S_ISCHR(opened.st_mode))) {
        close(fd);
        return skip("neither a regular file nor a terminal or other character device");
    }
    // Blocking again for the writes, so that a busy terminal loses no line.
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) {
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    std::FILE* file = fdopen(fd, "a");
    if (file == nullptr) {
        close(fd);
        return skip(std::strerror(errno));
    }
    return file;
}
#endif

std::FILE* OpenSink() {
    const char* name = std::getenv("VELOMUX_TRACE");
    if (name == nullptr || *name == '\0') {
        return nullptr;
    }
    if (std::strcmp(name, "stderr") == 0) {
        return stderr;
    }
#if defined(_WIN32)
    std::FILE* file = std::fopen(name, "a");
#else
    std::FILE* file = OpenTraceFile(name);
#endif
    if (file != nullptr) {
        // Whole lines only, so that several processes appending to one file do not mix them.
        std::setvbuf(file, nullptr, _IOFBF, kLineSize * 4);
    }
    return file;
}

unsigned long ThreadId() {
#if defined(_WIN32)
    return GetCurrentThreadId();
#else
    return static_cast<unsigned long>(gettid());
#endif
}

// Starts a line: timestamp, thread and event. Returns the length written.
size_t Header(char* line, const char* event) {
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    const int n = std::snprintf(line, kLineSize, "%lld %lu %s", static_cast<long long>(micros),
                                ThreadId(), event);
    return n < 0 ? 0 : std::min(static_cast<size_t>(n), kLineSize - 1);
}

void Emit(char* line, size_t length) {
    if (length > kLineSize - 2) {
        length = kLineSize - 2;
    }
    line[length++] = '\n';
    std::lock_guard guard(g_mutex);
    if (g_sink != nullptr) {
        std::fwrite(line, 1, length, g_sink);
        std::fflush(g_sink);
    }
}

}  // namespace

namespace detail {

int Decide() {
    KeepErrno keep;
    // Not under g_mutex: the open may take its time, and lines of other threads need not wait.
    std::call_once(g_decided, [] {
        std::FILE* sink = OpenSink();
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
