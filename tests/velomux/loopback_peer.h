// A bare TCP listener on loopback for tests that need a peer other than the simulated head: one
// that only accepts, or one that floods the line without end.
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <thread>
#include <vector>

namespace velomux_test {

class LoopbackPeer {
  public:
    LoopbackPeer() {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 ||
            bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener_, 16) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("loopback listener");
        }
        port_ = ntohs(address.sin_port);
    }
    ~LoopbackPeer() {
        stop_.store(true);
        if (flooder_.joinable()) {
            flooder_.join();
        }
        DropPending();
        close(listener_);
    }
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    uint16_t port() const { return port_; }

    // Accepts and closes every connection waiting to be accepted.
    void DropPending() {
        for (;;) {
            const int fd = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                return;
            }
            close(fd);
        }
    }

    // Accepts the next connection and sends into it without a pause until the peer closes it,
    // this object goes away, or `atMost` has passed (so a library that never returns cannot hold
    // the test for ever).
    void FloodNext(std::chrono::milliseconds atMost) {
        flooder_ = std::thread([this, atMost] {
            const auto end = std::chrono::steady_clock::now() + atMost;
            pollfd waiting{listener_, POLLIN, 0};
            if (poll(&waiting, 1, static_cast<int>(atMost.count())) != 1) {
                return;
            }
            const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                return;
            }
            // A deep send queue lets the kernel refill the reader's side as fast as it reads,
            // without waiting for this thread to be scheduled.
            const int queue = 8 << 20;
            setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &queue, sizeof queue);
            const timeval slice{0, 20000};
            setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &slice, sizeof slice);
            const std::vector<uint8_t> noise(256 * 1024, 0x5A);
            while (!stop_.load() && std::chrono::steady_clock::now() < end) {
                const ssize_t sent = send(fd, noise.data(), noise.size(), MSG_NOSIGNAL);
                if (sent < 0 && errno != EAGAIN && errno != EINTR) {
                    break;
                }
                if (sent < static_cast<ssize_t>(noise.size())) {
                    saturated_.store(true);
                }
            }
            close(fd);
        });
    }

    // Waits until the flood has filled the line, so that a reader never finds it empty.
    bool WaitUntilSaturated(std::chrono::milliseconds atMost) const {
        const auto end = std::chrono::steady_clock::now() + atMost;
        while (!saturated_.load()) {
            if (std::chrono::steady_clock::now() >= end) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

  private:
    int listener_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> saturated_{false};
    std::thread flooder_;
};

}  // namespace velomux_test
