// The trace's target on POSIX: a descriptor of its own in non-blocking mode, so that a write
// takes what fits and returns.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

#include "trace_sink.h"

namespace velomux::trace {
namespace {

constexpr const char* kWrongKind =
    "neither a regular file nor a terminal or other character device";

// A write to a pipe whose reader has gone raises SIGPIPE, which ends a program by default: a
// program must not die of its trace (with the head perhaps moving). The signal is held back in
// the writing thread for the write, and one the write raised is taken back; the program's own
// handling of SIGPIPE is not touched.
class HeldBrokenPipe {
  public:
    HeldBrokenPipe() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_, &before_);
        sigset_t pending;
        sigpending(&pending);
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    }
    ~HeldBrokenPipe() {
        if (raised_ && !wasPending_) {
            const timespec now{};
            sigtimedwait(&pipe_, nullptr, &now);
        }
        pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    }
    HeldBrokenPipe(const HeldBrokenPipe&) = delete;
    HeldBrokenPipe& operator=(const HeldBrokenPipe&) = delete;

    void Raised() { raised_ = true; }

  private:
    sigset_t pipe_;
    sigset_t before_;
    bool wasPending_ = false;
    bool raised_ = false;
};

class DescriptorSink : public Sink {
  public:
    enum class Kind { Owned, Borrowed, Socket };

    DescriptorSink(int fd, Kind kind, bool pipe = false) : fd_(fd), kind_(kind), pipe_(pipe) {}
    ~DescriptorSink() override {
        if (kind_ == Kind::Owned) {
            close(fd_);
        }
    }

    size_t Offer(const char* data, size_t size) override {
        if (!pipe_) {
            return Write(data, size);
        }
        HeldBrokenPipe held;
        const size_t taken = Write(data, size);
        if (taken == 0 && errno == EPIPE) {
            held.Raised();
        }
        return taken;
    }

  private:
    size_t Write(const char* data, size_t size) {
        for (;;) {
            // A socket standing for the standard error is shared with the program, so its flags
            // stay as they are; the wait is refused per call instead.
            const ssize_t n = kind_ == Kind::Socket
                                  ? send(fd_, data, size, MSG_DONTWAIT | MSG_NOSIGNAL)
                                  : write(fd_, data, size);
            if (n >= 0) {
                return static_cast<size_t>(n);
            }
            if (errno != EINTR) {
                return 0;
            }
        }
    }

    int fd_;
    Kind kind_;
    bool pipe_;
};

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The standard error as the program has it, but without waiting. Its open file description is
// shared with the program (and often with the shell), so O_NONBLOCK must not be set on it: a
// terminal or a pipe is opened again through /proc, which gives a description of the trace's own.
// A regular file never waits for a reader and is written as it is.
std::unique_ptr<Sink> OpenStandardError() {
    struct stat err {};
    if (fstat(STDERR_FILENO, &err) != 0) {
        return nullptr;  // closed: nowhere to trace to, nowhere to say so
    }
    if (S_ISREG(err.st_mode)) {
        return std::make_unique<DescriptorSink>(STDERR_FILENO, DescriptorSink::Kind::Borrowed);
    }
    if (S_ISSOCK(err.st_mode)) {
        return std::make_unique<DescriptorSink>(STDERR_FILENO, DescriptorSink::Kind::Socket);
    }
    const int fd = open("/proc/self/fd/2", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat opened {};
    if (fd < 0 || fstat(fd, &opened) != 0 || !SameFile(err, opened)) {
        if (fd >= 0) {
            close(fd);
        }
        return nullptr;  // no way found to write it without waiting, so nothing is said either
    }
    return std::make_unique<DescriptorSink>(fd, DescriptorSink::Kind::Owned,
                                            S_ISFIFO(opened.st_mode));
}

// Said once, and only as far as the standard error takes it at once.
void Skip(const char* name, const char* why) {
    const std::string line =
        std::string("velomux: VELOMUX_TRACE ") + name + ": " + why + "; no trace\n";
    if (const auto err = OpenStandardError()) {
        err->Offer(line.data(), line.size());
    }
}

// A regular file (appended to, created when missing) or a character device such as a terminal.
// Anything else is skipped: a named pipe without a reader would hold up the opening call.
std::unique_ptr<Sink> OpenNamed(const char* name) {
    struct stat named {};
    if (stat(name, &named) == 0 && !S_ISREG(named.st_mode) && !S_ISCHR(named.st_mode)) {
        Skip(name, kWrongKind);
        return nullptr;
    }
    // Appended, not inherited by children, never the controlling terminal, and left
    // non-blocking for every write.
    const int fd =
        open(name, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        Skip(name, std::strerror(errno));
        return nullptr;
    }
    struct stat opened {};
    if (fstat(fd, &opened) != 0 || (!S_ISREG(opened.st_mode) && !S_ISCHR(opened.st_mode))) {
        close(fd);
        Skip(name, kWrongKind);
        return nullptr;
    }
    return std::make_unique<DescriptorSink>(fd, DescriptorSink::Kind::Owned);
}

}  // namespace

std::unique_ptr<Sink> OpenSink(const char* name) {
    if (std::strcmp(name, "stderr") == 0) {
        return OpenStandardError();
    }
    return OpenNamed(name);
}

unsigned long ThreadId() {
    return static_cast<unsigned long>(gettid());
}

}  // namespace velomux::trace
