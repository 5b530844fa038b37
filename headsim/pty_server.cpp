// The head on a pseudo-terminal: a worker thread reads request frames from the master side and
// writes the answers, optionally paced as a 38400 baud line.
#include "pty_server.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <thread>

#include "faults.h"
#include "frame.h"
#include "head.h"
#include "pty_lock.h"
#include "wait.h"

namespace headsim {

using detail::Clock;

namespace {

// One byte of 8N1 at 38400 baud: 10 bits, 260.4 us.
constexpr std::chrono::nanoseconds kByteTime{260'417};
constexpr std::chrono::seconds kStalePartial{1};

void makeRaw(int fd) {
    termios settings{};
    if (tcgetattr(fd, &settings) != 0) {
        detail::throwErrno("tcgetattr (pseudo-terminal)");
    }
    cfmakeraw(&settings);
    cfsetispeed(&settings, B38400);
    cfsetospeed(&settings, B38400);
    if (tcsetattr(fd, TCSANOW, &settings) != 0) {
        detail::throwErrno("tcsetattr (pseudo-terminal)");
    }
}

}  // namespace

struct PtyServer::Impl {
    explicit Impl(Head& h) : head(h) {}

    Head& head;
    std::string slavePath;
    int master = -1;
    int slave = -1;  // our own slave descriptor: keeps the terminal alive between library opens
    detail::Waker waker;
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> vanishRequested{false};
    std::mutex mutex;
    std::condition_variable closedSignal;
    bool closed = false;  // under mutex
    detail::FrameAssembler frames;
    std::thread worker;

    void open();
    void run();
    bool serve(const Bytes& frame, Clock::time_point firstByte);
    bool writeAll(const uint8_t* bytes, size_t count);
    void closeLine();
    bool shouldStop() const { return stopRequested || vanishRequested; }
};

void PtyServer::Impl::open() {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0) {
        detail::throwErrno("posix_openpt");
    }
    try {
        if (grantpt(master) != 0) {
            detail::throwErrno("grantpt");
        }
        if (unlockpt(master) != 0) {
            detail::throwErrno("unlockpt");
        }
        char name[128];
        if (const int error = ptsname_r(master, name, sizeof name); error != 0) {
            errno = error;
            detail::throwErrno("ptsname_r");
        }
        slavePath = name;
        slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (slave < 0) {
            detail::throwErrno("open (pseudo-terminal slave)");
        }
        makeRaw(slave);  // no echo, no line editing, no output processing on either direction
        makeRaw(master);
        if (fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK) != 0) {
            detail::throwErrno("fcntl (pseudo-terminal master)");
        }
    } catch (...) {
        closeLine();
        throw;
    }
}

void PtyServer::Impl::closeLine() {
    if (master >= 0) {
        ::close(master);
        master = -1;
    }
    if (slave >= 0) {
        ::close(slave);
        slave = -1;
    }
    std::lock_guard lock(mutex);
    closed = true;
    closedSignal.notify_all();
}

void PtyServer::Impl::run() {
    // Paced bytes sleep to absolute deadlines; the default 50 us timer slack would make every
    // byte late by up to that much.
    prctl(PR_SET_TIMERSLACK, 1UL);
    while (!stopRequested) {
        if (vanishRequested) {
            closeLine();
            return;
        }
        const int stale =
            frames.empty() ? -1 : detail::pollTimeoutUntil(frames.lastArrival() + kStalePartial);
        const int check = static_cast<int>(detail::kDeadClientCheck.count());
        const int timeout = stale < 0 ? check : std::min(stale, check);
        pollfd fds[2] = {{master, POLLIN, 0}, {waker.fd(), POLLIN, 0}};
        const int ready = poll(fds, 2, timeout);
        detail::releaseDeadClient(slave);
        if (ready < 0) {
            continue;  // EINTR
        }
        if (fds[1].revents != 0) {
            waker.drain();
            continue;  // the flags are looked at above
        }
        if ((fds[0].revents & POLLIN) != 0) {
            uint8_t buffer[512];
            for (;;) {
                const ssize_t got = ::read(master, buffer, sizeof buffer);
                if (got > 0) {
                    frames.feed(buffer, static_cast<size_t>(got), Clock::now());
                    if (frames.ready()) {
                        break;  // answered first; the rest waits in the line
                    }
                    continue;
                }
                if (got < 0 && errno == EINTR) {
                    continue;
                }
                break;  // EAGAIN: all read
            }
        } else if ((fds[0].revents & (POLLHUP | POLLERR)) != 0) {
            // No slave open at all (cannot happen while we hold ours); do not spin.
            waker.pause(std::chrono::milliseconds(10));
        }
        frames.dropStale(Clock::now() - kStalePartial);
        Bytes frame;
        Clock::time_point firstByte;
        while (!shouldStop() && frames.next(frame, firstByte)) {
            if (!serve(frame, firstByte)) {
                if (master < 0) {
                    return;  // closed by a Close fault
                }
                break;
            }
        }
    }
}

// Writes without ever blocking: what the terminal's input queue cannot take is lost, as on an
// overrun line. False only when the master failed.
bool PtyServer::Impl::writeAll(const uint8_t* bytes, size_t count) {
    while (count > 0) {
        const ssize_t put = ::write(master, bytes, count);
        if (put > 0) {
            bytes += put;
            count -= static_cast<size_t>(put);
        } else if (put < 0 && errno == EINTR) {
            continue;
        } else {
            return put < 0 && errno == EAGAIN;
        }
    }
    return true;
}

// Answers one request frame. False when the rest of the answer was abandoned (stop, vanish,
// Close fault, new request bytes, or a failed write).
bool PtyServer::Impl::serve(const Bytes& frame, Clock::time_point firstByte) {
    const Head::Answer answer = head.serve(frame);
    const bool paced = head.paced();
    // A wire delivers byte k of the answer (k from 0) at the end of byte time L + k + 1 after
    // the request's first byte started.
    Clock::time_point due = firstByte + kByteTime * static_cast<int64_t>(frame.size());
    for (const detail::Step& step : detail::planAnswer(answer)) {
        switch (step.kind) {
            case detail::Step::Kind::Write:
                if (!paced) {
                    if (!writeAll(step.bytes.data(), step.bytes.size())) {
                        return false;
                    }
                    break;
                }
                for (const uint8_t byte : step.bytes) {
                    due += kByteTime;
                    detail::sleepUntil(due);
                    if (shouldStop() || detail::readableNow(master) || !writeAll(&byte, 1)) {
                        return false;
                    }
                }
                break;
            case detail::Step::Kind::Pause:
                if (!detail::pauseUnlessReadable(step.pause, waker.fd(), master)) {
                    return false;
                }
                due = std::max(due, Clock::now());
                break;
            case detail::Step::Kind::Close:
                closeLine();
                return false;
        }
    }
    return true;
}

PtyServer::PtyServer(Head& head) : impl_(std::make_unique<Impl>(head)) {
    impl_->open();
    impl_->worker = std::thread([this] { impl_->run(); });
}

PtyServer::~PtyServer() {
    impl_->stopRequested = true;
    impl_->waker.signal();
    impl_->worker.join();
    impl_->closeLine();
}

const std::string& PtyServer::slavePath() const {
    return impl_->slavePath;
}

void PtyServer::vanish() {
    impl_->vanishRequested = true;
    impl_->waker.signal();
    std::unique_lock lock(impl_->mutex);
    impl_->closedSignal.wait(lock, [this] { return impl_->closed; });
}

}  // namespace headsim
