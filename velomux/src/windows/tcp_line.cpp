// The LAN line on Windows: a Windows Sockets 2 client socket to the head, non-blocking, with
// every connect, send and receive bounded by the transfer limit.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <memory>

#include "deadline.h"
#include "link_state.h"
#include "open_line.h"
#include "trace.h"
#include "velomux.h"

namespace velomux {
namespace {

enum class Ready { Yes, TimedOut, Failed };

// Waits until the socket can be read (or written) or the deadline passes. A failed connect
// shows in the exception set.
Ready WaitFor(SOCKET socket, bool forWriting, const Deadline& deadline) {
    fd_set wanted;
    fd_set failed;
    FD_ZERO(&wanted);
    FD_ZERO(&failed);
    FD_SET(socket, &wanted);
    FD_SET(socket, &failed);
    const int remaining = deadline.RemainingMs();
    timeval wait{remaining / 1000, (remaining % 1000) * 1000};
    const int ready =
        select(0, forWriting ? nullptr : &wanted, forWriting ? &wanted : nullptr, &failed, &wait);
    if (ready == 0) {
        return Ready::TimedOut;
    }
    if (ready == SOCKET_ERROR || FD_ISSET(socket, &failed)) {
        return Ready::Failed;
    }
    return Ready::Yes;
}

bool WouldBlock() {
    return WSAGetLastError() == WSAEWOULDBLOCK;
}

void CloseSocket(SOCKET socket) {
    shutdown(socket, SD_BOTH);
    closesocket(socket);
}

// Records class 2 with the socket layer's error number, releases what was acquired.
std::unique_ptr<Line> FailConnect(ErrorState& errors, SOCKET socket, int error) {
    errors.Record(PTZ_CLASS_SYSTEM, error);
    if (socket != INVALID_SOCKET) {
        CloseSocket(socket);
    }
    WSACleanup();
    return nullptr;
}

class TcpLine final : public Line {
  public:
    explicit TcpLine(SOCKET socket) : socket_(socket) {}

    // Throws away bytes left over from an earlier answer. Fails when the head has closed the
    // connection; a head that floods the line is not waited out.
    TransferResult Purge(int limitMs) override {
        const Deadline deadline(limitMs);
        char sink[256];
        for (;;) {
            if (deadline.Passed()) {
                return kTransferTimeout;
            }
            const int n = recv(socket_, sink, sizeof sink, 0);
            if (n > 0) {
                trace::Bytes("discarded", reinterpret_cast<const uint8_t*>(sink),
                             static_cast<size_t>(n));
                continue;
            }
            if (n == 0) {
                trace::Event("hang-up");
                return kTransferSyscall;
            }
            return WouldBlock() ? kTransferOk : kTransferSyscall;
        }
    }

    TransferResult Write(const uint8_t* bytes, size_t count, int limitMs) override {
        const Deadline deadline(limitMs);
        size_t sent = 0;
        while (sent < count) {
            const int n = send(socket_, reinterpret_cast<const char*>(bytes) + sent,
                               static_cast<int>(count - sent), 0);
            if (n > 0) {
                sent += static_cast<size_t>(n);
                continue;
            }
            if (!WouldBlock()) {
                return kTransferSyscall;
            }
            if (const Ready r = WaitFor(socket_, true, deadline); r != Ready::Yes) {
                return r == Ready::TimedOut ? kTransferTimeout : kTransferSyscall;
            }
        }
        return kTransferOk;
    }

    // A byte stream keeps what follows for the next purge, so exactly `atLeast` bytes are taken.
    TransferResult Read(uint8_t* destination, size_t atLeast, size_t /*room*/, int limitMs,
                        size_t& received) override {
        const Deadline deadline(limitMs);
        size_t got = 0;
        received = 0;
        while (got < atLeast) {
            const int n = recv(socket_, reinterpret_cast<char*>(destination) + got,
                               static_cast<int>(atLeast - got), 0);
            if (n > 0) {
                trace::Bytes("received", destination + got, static_cast<size_t>(n));
                got += static_cast<size_t>(n);
                continue;
            }
            if (n == 0) {
                trace::Event("hang-up");
                return kTransferSyscall;
            }
            if (!WouldBlock()) {
                return kTransferSyscall;
            }
            if (const Ready r = WaitFor(socket_, false, deadline); r != Ready::Yes) {
                return r == Ready::TimedOut ? kTransferTimeout : kTransferSyscall;
            }
        }
        received = got;
        return kTransferOk;
    }

    void Close(ErrorState& /*errors*/) override {
        CloseSocket(socket_);
        WSACleanup();
    }

  private:
    SOCKET socket_;
};

}  // namespace

std::unique_ptr<Line> OpenTcpLine(const char* address, int32_t port, int limitMs,
                                  ErrorState& errors) {
    trace::Text("open", "LAN %s:%d", address != nullptr ? address : "(null)",
                static_cast<int>(port));
    WSADATA data{};
    if (const int error = WSAStartup(MAKEWORD(2, 2), &data); error != 0) {
        errors.Record(PTZ_CLASS_SYSTEM, error);  // nothing to release: the layer did not start
        return nullptr;
    }
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<u_short>(port));
    if (address == nullptr || inet_pton(AF_INET, address, &peer.sin_addr) != 1) {
        return FailConnect(errors, INVALID_SOCKET, WSAEINVAL);
    }
    const SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (socket == INVALID_SOCKET) {
        return FailConnect(errors, socket, WSAGetLastError());
    }
    u_long nonBlocking = 1;
    if (ioctlsocket(socket, FIONBIO, &nonBlocking) != 0) {
        return FailConnect(errors, socket, WSAGetLastError());
    }
    if (connect(socket, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
        if (!WouldBlock()) {
            return FailConnect(errors, socket, WSAGetLastError());
        }
        const Deadline deadline(limitMs);
        const Ready r = WaitFor(socket, true, deadline);
        if (r == Ready::TimedOut) {
            return FailConnect(errors, socket, WSAETIMEDOUT);
        }
        int error = 0;
        int length = sizeof error;
        if (getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) !=
            0) {
            return FailConnect(errors, socket, WSAGetLastError());
        }
        if (r == Ready::Failed || error != 0) {
            return FailConnect(errors, socket, error != 0 ? error : WSAECONNREFUSED);
        }
    }
    // Frames are small and each waits for its answer: send them at once.
    const BOOL on = TRUE;
    if (setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on),
                   sizeof on) != 0) {
        return FailConnect(errors, socket, WSAGetLastError());
    }
    return std::make_unique<TcpLine>(socket);
}

}  // namespace velomux
