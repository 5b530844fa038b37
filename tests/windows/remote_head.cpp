/*
 * Speaks to the simulated head over a TCP connection to the loopback address, in lines of text.
 * Command sends one line and returns the first line of the reply; Requests then reads the further
 * lines that its reply announces. Bytes received beyond a line stay in pending_ for the next read,
 * so a reply must be read to its end before the next command, or its rest passes for the next
 * answer.
 */
#include "remote_head.h"

#include <ws2tcpip.h>

#include <cstdlib>
#include <sstream>

namespace velomux_wine {
namespace {

int EnvironmentNumber(const std::string& name) {
    const char* text = std::getenv(name.c_str());
    return text != nullptr ? std::atoi(text) : 0;
}

// Winsock stays started for the life of the test program.
struct SocketLayer {
    SocketLayer() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
    ~SocketLayer() { WSACleanup(); }
};

}  // namespace

HeadPorts PortsFromEnvironment(const std::string& prefix) {
    return {EnvironmentNumber(prefix + "COM"), EnvironmentNumber(prefix + "TCP_PORT"),
            EnvironmentNumber(prefix + "CONTROL_PORT")};
}

RemoteHead::RemoteHead(int controlPort) {
    // Being static, it starts Winsock when the first RemoteHead is made, before any socket call
    // here, and ends it at program exit.
    static SocketLayer layer;
    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) {
        return;
    }
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<u_short>(controlPort));
    inet_pton(AF_INET, "127.0.0.1", &peer.sin_addr);
    // A head that stays silent makes recv fail after 5 seconds instead of hanging the test.
    const DWORD limitMs = 5000;
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&limitMs), sizeof limitMs);
    if (connect(s, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
        closesocket(s);
        return;
    }
    socket_ = s;
}

RemoteHead::~RemoteHead() {
    if (socket_ != INVALID_SOCKET) {
        closesocket(socket_);
    }
}

std::string RemoteHead::ReadLine() {
    for (;;) {
        if (const size_t end = pending_.find('\n'); end != std::string::npos) {
            std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return line;
        }
        char chunk[512];
        const int n = recv(socket_, chunk, sizeof chunk, 0);
        if (n <= 0) {
            return {};
        }
        pending_.append(chunk, static_cast<size_t>(n));
    }
}

std::string RemoteHead::Command(const std::string& line) {
    if (socket_ == INVALID_SOCKET) {
        return {};
    }
    const std::string text = line + "\n";
    if (send(socket_, text.data(), static_cast<int>(text.size()), 0) !=
        static_cast<int>(text.size())) {
        return {};
    }
    return ReadLine();
}

std::vector<Bytes> RemoteHead::Requests() {
    std::vector<Bytes> requests;
    // A failed command gives "", which atoi turns into 0, so the list is then empty.
    const int count = std::atoi(Command("requests").c_str());
    for (int i = 0; i < count; ++i) {
        // A line "92 6" becomes the bytes 0x92, 0x06.
        std::istringstream hex(ReadLine());
        Bytes frame;
        unsigned value = 0;
        while (hex >> std::hex >> value) {
            frame.push_back(static_cast<uint8_t>(value));
        }
        requests.push_back(frame);
    }
    return requests;
}

}  // namespace velomux_wine
