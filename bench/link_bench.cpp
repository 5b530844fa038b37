// Exchanges per second of one short command through the library, beside a raw exchange of the
// same bytes over the same kind of channel with no library in between; and one exchange over a
// line paced at 38400 baud against its wire time.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <array>
#include <cstdint>
#include <stdexcept>

#include "head.h"
#include "port_folder.h"
#include "pty_server.h"
#include "tcp_server.h"
#include "velomux.h"

namespace {

// PTZ_GetMotorSpeed(4): an 8-byte request, a 9-byte response.
constexpr std::array<uint8_t, 8> kRequest{0x02, 0x80, 0x00, 0x85, 0x01, 0x04, 0x03, 0x03};
constexpr size_t kResponseLength = 9;
// A byte takes ten bit times on the line: a start bit, eight data bits and a stop bit. The 8 + 9
// bytes of one exchange thus need 170 / 38400 s, about 4.43 ms.
constexpr double kWireSecondsPerByte = 10.0 / 38400.0;

// Loops because a stream may hand over the response in pieces. The 5 s limit holds for each wait,
// not for the whole read; a timeout, an error or the end of the stream gives false, with `out`
// perhaps partly filled.
bool ReadExactly(int fd, uint8_t* out, size_t count) {
    size_t got = 0;
    while (got < count) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0) {
            return false;
        }
        const ssize_t n = read(fd, out + got, count - got);
        if (n <= 0) {
            return false;
        }
        got += static_cast<size_t>(n);
    }
    return true;
}

// The rate divides the finished iterations by the measured time, so it is only reported after a
// loop that ran to its end.
void ReportRate(benchmark::State& state) {
    state.counters["exchanges/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Keeps one request in flight: the next is written only once the whole response is in. The
// response is checked for length, not content, and a short write counts as a failure. The caller
// keeps ownership of `fd`.
void RawExchange(benchmark::State& state, int fd) {
    std::array<uint8_t, kResponseLength> response{};
    for (auto _ : state) {
        if (write(fd, kRequest.data(), kRequest.size()) != static_cast<ssize_t>(kRequest.size()) ||
            !ReadExactly(fd, response.data(), response.size())) {
            state.SkipWithError("raw exchange failed");
            return;
        }
        benchmark::DoNotOptimize(response);
    }
    ReportRate(state);
}

// Expects the caller to have opened the link, and leaves closing it to the caller on failure too.
void LibraryExchange(benchmark::State& state) {
    int32_t level = 0;
    for (auto _ : state) {
        if (PTZ_GetMotorSpeed(4, &level) != 0) {
            state.SkipWithError("library exchange failed");
            return;
        }
        benchmark::DoNotOptimize(level);
    }
    ReportRate(state);
}

void BM_LibraryTcp(benchmark::State& state) {
    headsim::Head head;
    headsim::TcpServer server(head);
    if (PTZ_LanOpen("127.0.0.1", server.port()) != 0) {
        state.SkipWithError("open failed");
        return;
    }
    LibraryExchange(state);
    PTZ_DevClose();
}

void BM_RawTcp(benchmark::State& state) {
    headsim::Head head;
    headsim::TcpServer server(head);
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(server.port());
    inet_pton(AF_INET, "127.0.0.1", &peer.sin_addr);
    const int on = 1;
    // Without this, Nagle's algorithm may hold back a small write while earlier data is
    // unacknowledged.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0) {
        state.SkipWithError("connect failed");
    } else {
        RawExchange(state, fd);
    }
    close(fd);
}

// The library over the pseudo-terminal, unpaced or paced at 38400 baud; a paced run also gives
// the exchange's wire time beside it.
void LibraryPty(benchmark::State& state, bool paced) {
    headsim::Head head;
    head.setPaced(paced);
    headsim::PtyServer pty(head);
    headsim::PortFolder ports;
    ports.map(1, pty.slavePath());
    if (PTZ_DevOpen(1) != 0) {
        state.SkipWithError("open failed");
        return;
    }
    LibraryExchange(state);
    PTZ_DevClose();
    if (paced) {
        // (8 + 9) bytes give about 4.43 ms, the least a paced exchange can take when its response
        // follows its request.
        const double wire =
            static_cast<double>(kRequest.size() + kResponseLength) * kWireSecondsPerByte;
        state.counters["wire_ms"] = wire * 1000.0;
    }
}

void BM_LibraryPty(benchmark::State& state) {
    LibraryPty(state, false);
}

void RawPty(benchmark::State& state, bool paced) {
    headsim::Head head;
    head.setPaced(paced);
    headsim::PtyServer pty(head);
    const int fd = open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios raw{};
    tcgetattr(fd, &raw);
    // In a terminal's usual line mode the response would be held until a line end, echoed back to
    // the head and partly translated; raw mode passes the bytes as they are.
    cfmakeraw(&raw);
    tcsetattr(fd, TCSANOW, &raw);
    RawExchange(state, fd);
    close(fd);
}

void BM_RawPty(benchmark::State& state) {
    RawPty(state, false);
}

// The floor a paced exchange can reach on this machine without the library.
void BM_RawPacedPty(benchmark::State& state) {
    RawPty(state, true);
}

void BM_LibraryPacedPty(benchmark::State& state) {
    LibraryPty(state, true);
}

}  // namespace

// Wall-clock time is used because the thread sleeps while it waits for a response, which CPU time
// would leave out.
BENCHMARK(BM_LibraryTcp)->UseRealTime();
BENCHMARK(BM_RawTcp)->UseRealTime();
BENCHMARK(BM_LibraryPty)->UseRealTime();
BENCHMARK(BM_RawPty)->UseRealTime();
BENCHMARK(BM_RawPacedPty)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryPacedPty)->UseRealTime()->Unit(benchmark::kMillisecond);
