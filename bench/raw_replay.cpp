/*
 * Times request frames against a simulated head with no panel in between. The constructor starts
 * the head's server first, then opens the client end, a TCP socket or a pseudo-terminal.
 * ExchangeMs sends one request, waits for its whole response and only then goes on to the next.
 */
#include "raw_replay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// A socket whose peer is gone fails the send instead of raising SIGPIPE.
bool SendAll(int fd, bool socket, const headsim::Bytes& bytes) {
    size_t sent = 0;
    // One call may take only part of the frame: if 5 of 8 bytes go out, the next pass sends the
    // other 3.
    while (sent < bytes.size()) {
        const ssize_t n = socket ? send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL)
                                 : write(fd, bytes.data() + sent, bytes.size() - sent);
        if (n <= 0) {
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    return true;
}

// The 5-second limit applies to each wait, not to the whole response. No read goes past count: for
// 600 bytes, a full first read of 512 leaves a request for 88.
bool ReceiveExactly(int fd, size_t count) {
    uint8_t buffer[512];
    size_t got = 0;
    while (got < count) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 5000) <= 0) {
            return false;
        }
        const ssize_t n = read(fd, buffer, std::min(sizeof buffer, count - got));
        if (n <= 0) {
            return false;
        }
        got += static_cast<size_t>(n);
    }
    return true;
}

int ConnectTcp(uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &peer.sin_addr);
    const int on = 1;
    // Small requests go out at once instead of being held back until earlier data is acknowledged,
    // which would distort the times.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

int OpenRaw(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios raw{};
    if (fd < 0 || tcgetattr(fd, &raw) != 0) {
        return fd;
    }
    // Raw mode keeps the terminal from echoing, translating or line-buffering the binary frames.
    cfmakeraw(&raw);
    tcsetattr(fd, TCSANOW, &raw);
    return fd;
}

}  // namespace

RawReplay::RawReplay(Line line) {
    if (line == Line::Tcp) {
        m_server = std::make_unique<headsim::TcpServer>(m_head);
        m_fd = ConnectTcp(m_server->port());
        return;
    }
    m_head.setPaced(true);
    m_pty = std::make_unique<headsim::PtyServer>(m_head);
    m_fd = OpenRaw(m_pty->slavePath());
}

RawReplay::~RawReplay() {
    if (m_fd >= 0) {
        close(m_fd);
    }
}

double RawReplay::ExchangeMs(const Exchanges& exchanges) {
    Clock::duration total{};
    for (const Exchange& exchange : exchanges) {
        const Clock::time_point start = Clock::now();
        if (!SendAll(m_fd, m_server != nullptr, exchange.request) ||
            !ReceiveExactly(m_fd, exchange.responseBytes)) {
            // A failure discards the time summed so far, and the remaining requests are not sent.
            return -1.0;
        }
        total += Clock::now() - start;
    }
    return std::chrono::duration<double, std::milli>(total).count();
}
