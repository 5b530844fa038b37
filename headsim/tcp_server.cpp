// The head on TCP loopback: one client at a time, request frames read from the stream in
// whatever pieces they come, each answered in turn.
#include "tcp_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "faults.h"
#include "frame.h"
#include "head.h"
#include "wait.h"

namespace headsim {

using detail::Clock;

namespace {

constexpr std::chrono::seconds kStalePartial{1};

}  // namespace

struct TcpServer::Impl {
    explicit Impl(Head& h) : head(h) {}

    Head& head;
    int listener = -1;
    uint16_t port = 0;
    detail::Waker waker;
    std::atomic<bool> stopRequested{false};
    std::mutex mutex;      // guards client and dropped
    int client = -1;       // closed only by the worker (or the destructor after the join)
    bool dropped = false;  // dropClient() shut the current client down
    detail::FrameAssembler frames;
    std::thread worker;

    void listen(uint16_t requested);
    void run();
    void accept();
    void closeClient();
    bool serve(int fd, const Bytes& frame);
    enum class Sent { All, Abandoned, Failed };
    Sent sendAll(int fd, const Bytes& bytes);
};

void TcpServer::Impl::listen(uint16_t requested) {
    listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener < 0) {
        detail::throwErrno("socket");
    }
    const int on = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(requested);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // loopback only, never any other address
    socklen_t length = sizeof address;
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener, 4) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        const int error = errno;
        ::close(listener);
        listener = -1;
        errno = error;
        detail::throwErrno("listen on 127.0.0.1");
    }
    port = ntohs(address.sin_port);
}

void TcpServer::Impl::closeClient() {
    std::lock_guard lock(mutex);
    if (client >= 0) {
        ::close(client);
        client = -1;
    }
    dropped = false;
    frames.clear();
}

void TcpServer::Impl::accept() {
    const int fresh = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fresh < 0) {
        return;  // EAGAIN, or the connection went away meanwhile
    }
    const int on = 1;
    setsockopt(fresh, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    closeClient();  // a new client replaces the old one
    std::lock_guard lock(mutex);
    client = fresh;
}

void TcpServer::Impl::run() {
    while (!stopRequested) {
        int fd = -1;
        {
            std::lock_guard lock(mutex);
            fd = client;
        }
        const int timeout =
            frames.empty() ? -1 : detail::pollTimeoutUntil(frames.lastArrival() + kStalePartial);
        pollfd fds[3] = {{waker.fd(), POLLIN, 0}, {listener, POLLIN, 0}, {fd, POLLIN, 0}};
        const int ready = poll(fds, fd >= 0 ? 3 : 2, timeout);
        if (ready < 0) {
            continue;  // EINTR
        }
        if (fds[0].revents != 0) {
            waker.drain();
            continue;
        }
        if (fd >= 0 && fds[2].revents != 0) {
            bool gone = false;
            {
                std::lock_guard lock(mutex);
                gone = dropped;
            }
            uint8_t buffer[512];
            while (!gone) {
                const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
                if (got > 0) {
                    frames.feed(buffer, static_cast<size_t>(got), Clock::now());
                    if (frames.ready()) {
                        break;  // answered first; the rest waits in the socket
                    }
                } else if (got < 0 && errno == EINTR) {
                    continue;
                } else if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                    break;
                } else {
                    gone = true;  // end of stream or a socket error
                }
            }
            if (gone) {
                closeClient();
                fd = -1;
            }
        }
        if (fds[1].revents != 0) {
            accept();
            continue;
        }
        frames.dropStale(Clock::now() - kStalePartial);
        Bytes frame;
        Clock::time_point firstByte;
        while (fd >= 0 && !stopRequested && frames.next(frame, firstByte)) {
            if (!serve(fd, frame)) {
                break;
            }
        }
    }
}

TcpServer::Impl::Sent TcpServer::Impl::sendAll(int fd, const Bytes& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (put > 0) {
            done += static_cast<size_t>(put);
            continue;
        }
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            return Sent::Failed;
        }
        // The client does not read. Wait for room, but give the answer up when the worker must
        // stop or the client has moved on to a new request.
        pollfd fds[2] = {{fd, POLLOUT | POLLIN, 0}, {waker.fd(), POLLIN, 0}};
        if (poll(fds, 2, 100) > 0 && (fds[1].revents != 0 || (fds[0].revents & POLLIN) != 0)) {
            return Sent::Abandoned;
        }
        if (stopRequested) {
            return Sent::Abandoned;
        }
    }
    return Sent::All;
}

// Answers one request frame. False when the client is gone or the worker must stop.
bool TcpServer::Impl::serve(int fd, const Bytes& frame) {
    const Head::Answer answer = head.serve(frame);
    for (const detail::Step& step : detail::planAnswer(answer)) {
        switch (step.kind) {
            case detail::Step::Kind::Write:
                switch (sendAll(fd, step.bytes)) {
                    case Sent::All:
                        break;
                    case Sent::Abandoned:
                        return false;
                    case Sent::Failed:
                        closeClient();
                        return false;
                }
                break;
            case detail::Step::Kind::Pause:
                if (!detail::pauseUnlessReadable(step.pause, waker.fd(), fd)) {
                    return false;
                }
                break;
            case detail::Step::Kind::Close:
                closeClient();
                return false;
        }
    }
    return true;
}

TcpServer::TcpServer(Head& head, uint16_t port) : impl_(std::make_unique<Impl>(head)) {
    impl_->listen(port);
    impl_->worker = std::thread([this] { impl_->run(); });
}

TcpServer::~TcpServer() {
    impl_->stopRequested = true;
    impl_->waker.signal();
    impl_->worker.join();
    impl_->closeClient();
    ::close(impl_->listener);
}

uint16_t TcpServer::port() const {
    return impl_->port;
}

void TcpServer::dropClient() {
    std::lock_guard lock(impl_->mutex);
    if (impl_->client >= 0 && !impl_->dropped) {
        // The worker closes the descriptor; shutting it down here takes effect at once.
        shutdown(impl_->client, SHUT_RDWR);
        impl_->dropped = true;
    }
}

}  // namespace headsim
