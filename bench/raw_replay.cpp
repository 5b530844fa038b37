#include "raw_replay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

bool SendAll(int fd, const headsim::Bytes& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    return true;
}

bool ReceiveExactly(int fd, size_t count) {
    uint8_t buffer[512];
    size_t got = 0;
    while (got < count) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 5000) <= 0) {
            return false;
        }
        const ssize_t n = recv(fd, buffer, std::min(sizeof buffer, count - got), 0);
        if (n <= 0) {
            return false;
        }
        got += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

RawReplay::RawReplay() : m_server(std::make_unique<headsim::TcpServer>(m_head)) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return;
    }
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(m_server->port());
    inet_pton(AF_INET, "127.0.0.1", &peer.sin_addr);
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0) {
        close(fd);
        return;
    }
    m_fd = fd;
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
        if (!SendAll(m_fd, exchange.request) || !ReceiveExactly(m_fd, exchange.responseBytes)) {
            return -1.0;
        }
        total += Clock::now() - start;
    }
    return std::chrono::duration<double, std::milli>(total).count();
}
