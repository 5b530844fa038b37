// The LAN line on POSIX: a TCP client socket to the head, non-blocking, with every connect, send
// and receive bounded by the transfer limit.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "fd_wait.h"
#include "link_state.h"
#include "open_line.h"
#include "trace.h"
#include "velomux.h"

namespace velomux {
namespace {

void CloseSocket(int fd) {
    shutdown(fd, SHUT_RDWR);
    close(fd);
}

// Records class 2 with the errno, releases what was acquired.
std::unique_ptr<Line> FailConnect(ErrorState& errors, int fd, int error) {
    errors.Record(PTZ_CLASS_SYSTEM, error);
    if (fd >= 0) {
        CloseSocket(fd);
    }
    return nullptr;
}

class TcpLine final : public Line {
  public:
    explicit TcpLine(int fd) : fd_(fd) {}

    // Throws away bytes left over from an earlier answer (a late or oversized response), so they
    // are not taken for the start of the next one. Fails when the head has closed the connection,
    // and runs out of time when bytes keep arriving for the whole limit.
    TransferResult Purge(int limitMs) override {
        const Deadline deadline(limitMs);
        uint8_t sink[256];
        for (;;) {
            if (deadline.Passed()) {
                return kTransferTimeout;  // a head that floods the line is not waited out
            }
            const ssize_t n = recv(fd_, sink, sizeof sink, MSG_DONTWAIT);
            if (n > 0) {
                trace::Bytes("discarded", sink, static_cast<size_t>(n));
                continue;
            }
            if (n == 0) {
                trace::Event("hang-up");
                return kTransferSyscall;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                return kTransferOk;
            }
            if (errno != EINTR) {
                return kTransferSyscall;
            }
        }
    }

    TransferResult Write(const uint8_t* bytes, size_t count, int limitMs) override {
        const Deadline deadline(limitMs);
        size_t sent = 0;
        while (sent < count) {
            const ssize_t n = send(fd_, bytes + sent, count - sent, MSG_NOSIGNAL);
            if (n > 0) {
                sent += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                return kTransferSyscall;
            }
            const int revents = WaitFor(fd_, POLLOUT, deadline);
            if (revents == 0) {
                return kTransferTimeout;
            }
            if (revents < 0 || (revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
                return kTransferSyscall;
            }
        }
        return kTransferOk;
    }

    // A byte stream keeps what follows for the next purge, so exactly `atLeast` bytes are taken;
    // a closed connection is a failed call.
    TransferResult Read(uint8_t* destination, size_t atLeast, size_t /*room*/, int limitMs,
                        size_t& received) override {
        const Deadline deadline(limitMs);
        size_t got = 0;
        received = 0;
        while (got < atLeast) {
            const ssize_t n = recv(fd_, destination + got, atLeast - got, MSG_DONTWAIT);
            if (n > 0) {
                trace::Bytes("received", destination + got, static_cast<size_t>(n));
                got += static_cast<size_t>(n);
                continue;
            }
            if (n == 0) {
                trace::Event("hang-up");
                return kTransferSyscall;
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                return kTransferSyscall;
            }
            const int revents = WaitFor(fd_, POLLIN, deadline);
            if (revents == 0) {
                return kTransferTimeout;
            }
            if (revents < 0) {
                return kTransferSyscall;
            }
        }
        received = got;
        return kTransferOk;
    }

    void Close(ErrorState& /*errors*/) override { CloseSocket(fd_); }

  private:
    int fd_;
};

}  // namespace

// The address must be dotted IPv4: anything else fails with EINVAL.
std::unique_ptr<Line> OpenTcpLine(const char* address, int32_t port, int limitMs,
                                  ErrorState& errors) {
    trace::Text("open", "LAN %s:%d", address != nullptr ? address : "(null)",
                static_cast<int>(port));
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<uint16_t>(port));
    if (address == nullptr || inet_pton(AF_INET, address, &peer.sin_addr) != 1) {
        return FailConnect(errors, -1, EINVAL);
    }
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return FailConnect(errors, -1, errno);
    }
    if (connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
        if (errno != EINPROGRESS) {
            return FailConnect(errors, fd, errno);
        }
        const Deadline deadline(limitMs);
        const int revents = WaitFor(fd, POLLOUT, deadline);
        if (revents == 0) {
            return FailConnect(errors, fd, ETIMEDOUT);
        }
        if (revents < 0) {
            return FailConnect(errors, fd, errno);
        }
        int error = 0;
        socklen_t length = sizeof error;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
            return FailConnect(errors, fd, errno);
        }
        if (error != 0) {
            return FailConnect(errors, fd, error);
        }
    }
    // Frames are small and each waits for its answer: send them at once.
    const int on = 1;
    if (setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0) {
        return FailConnect(errors, fd, errno);
    }
    return std::make_unique<TcpLine>(fd);
}

}  // namespace velomux
