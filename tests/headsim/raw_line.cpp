/*
 * Builds protocol frames byte by byte and moves them over a descriptor with time limits, so that a
 * test fails instead of hanging when an answer does not come. Request and Response both go through
 * Frame, which adds the header, the ending and the checksum. The timed readers wait in poll before
 * each read, which lets them serve the non-blocking terminal and the blocking socket alike. They
 * return what arrived and leave the verdict to the test.
 */
#include "raw_line.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace headsim_test {

namespace {

using Clock = std::chrono::steady_clock;

// Rounds up, so that 0.4 ms left becomes 1 and the callers do not spin on zero timeouts just
// before the deadline. A passed deadline gives 0, because poll takes a negative timeout as no
// limit.
int MsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// The checksum is the xor of all bytes before it. For code 0x85 with payload 04, a request is 02
// 80 00 85 01 04 03, whose xor is 01. The length is one byte, so a payload must stay within 255
// bytes.
Bytes Frame(uint8_t mark, uint8_t code, const Bytes& middle, bool withLength) {
    Bytes frame{0x02, mark, 0x00, code};
    if (withLength) {
        frame.push_back(static_cast<uint8_t>(middle.size()));
    }
    frame.insert(frame.end(), middle.begin(), middle.end());
    frame.push_back(withLength ? 0x03 : 0x00);
    uint8_t sum = 0;
    for (uint8_t b : frame) {
        sum = static_cast<uint8_t>(sum ^ b);
    }
    frame.push_back(sum);
    return frame;
}

}  // namespace

Bytes Hex(std::initializer_list<int> bytes) {
    Bytes out;
    for (int b : bytes) {
        out.push_back(static_cast<uint8_t>(b));
    }
    return out;
}

Bytes Request(uint8_t code, const Bytes& payload) {
    return Frame(0x80, code, payload, true);
}

Bytes Response(uint8_t code, uint8_t status, const Bytes& data) {
    Bytes middle{status, 0x00};
    middle.insert(middle.end(), data.begin(), data.end());
    return Frame(0x40, code, middle, false);
}

int OpenSerial(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    termios t{};
    tcgetattr(fd, &t);
    // Raw mode stops the terminal from echoing, waiting for line ends or treating bytes such as 03
    // as control keys.
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
    return fd;
}

void WriteAll(int fd, const Bytes& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed socket into an error, where SIGPIPE would end the
        // test program. A terminal is no socket and fails with ENOTSOCK, so its bytes go through
        // write.
        const ssize_t put = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (put < 0 && errno == ENOTSOCK) {
            const ssize_t w = write(fd, bytes.data() + done, bytes.size() - done);
            if (w <= 0) {
                return;
            }
            done += static_cast<size_t>(w);
            continue;
        }
        if (put <= 0) {
            return;
        }
        done += static_cast<size_t>(put);
    }
}

Bytes ReadBytes(int fd, size_t count, milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    Bytes out;
    while (out.size() < count) {
        pollfd entry{fd, POLLIN, 0};
        if (poll(&entry, 1, MsLeft(deadline)) <= 0) {
            break;
        }
        uint8_t buffer[1024];
        // Takes no more than is still missing, so later bytes stay in the descriptor for a
        // following read.
        const size_t want = std::min(sizeof buffer, count - out.size());
        const ssize_t got = read(fd, buffer, want);
        if (got > 0) {
            out.insert(out.end(), buffer, buffer + got);
        } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
            break;
        }
    }
    return out;
}

Bytes ReadUntilQuiet(int fd, milliseconds quiet) {
    Bytes out;
    for (;;) {
        pollfd entry{fd, POLLIN, 0};
        // The wait starts afresh after each read, so the total time has no bound while bytes keep
        // coming.
        if (poll(&entry, 1, static_cast<int>(quiet.count())) <= 0) {
            return out;
        }
        uint8_t buffer[1024];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0) {
            out.insert(out.end(), buffer, buffer + got);
        } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
            return out;
        }
    }
}

int ConnectLoopback(uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    // Sends small pieces at once instead of holding them until earlier ones are acknowledged,
    // which the tests of split frames need.
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

bool SeesHangUp(int fd, milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
        pollfd entry{fd, POLLIN, 0};
        const int ready = poll(&entry, 1, MsLeft(deadline));
        if (ready <= 0) {
            return false;
        }
        // A terminal reports its hang-up here; an orderly TCP close shows below as a read of 0
        // bytes. Data that arrives first is read and thrown away.
        if ((entry.revents & (POLLHUP | POLLERR)) != 0) {
            return true;
        }
        uint8_t buffer[256];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
            return true;
        }
    }
}

}  // namespace headsim_test
