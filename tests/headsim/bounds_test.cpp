// The simulated head against clients that send without end: what it keeps of their bytes, of the
// request log and of the control port's lines stays bounded, and no client keeps another out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "control_server.h"
#include "head.h"
#include "raw_line.h"
#include "tcp_server.h"

extern char** environ;

namespace headsim {
namespace {

using namespace std::chrono_literals;

// AddressSanitizer keeps freed memory in quarantine and is slow: there the junk is less and the
// memory it leaves is not measured.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryMeasured = false;
#else
constexpr bool kMemoryMeasured = true;
#endif

// Resident memory of this process in KiB, from /proc/self/status.
long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return -1;
}

// A line from `fd` within `limit`; "" when none came, "<closed>" when the server hung up.
std::string ReadLine(int fd, std::chrono::milliseconds limit) {
    std::string line;
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        pollfd entry{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&entry, 1, static_cast<int>(left.count())) <= 0) {
            return line;
        }
        char c = 0;
        const ssize_t n = recv(fd, &c, 1, 0);
        if (n <= 0) {
            return "<closed>";
        }
        if (c == '\n') {
            return line;
        }
        line += c;
    }
}

TEST(Bounds, JunkOnTheTcpPortCostsNoMemoryThatStays) {
    Head head;
    TcpServer server(head);
    const int client = headsim_test::ConnectLoopback(server.port());
    ASSERT_GE(client, 0);
    // Answers are read and thrown away, so the server never waits for the client.
    std::atomic<bool> done{false};
    std::thread drain([&] {
        char buffer[4096];
        while (!done) {
            pollfd entry{client, POLLIN, 0};
            if (poll(&entry, 1, 50) > 0 && recv(client, buffer, sizeof buffer, 0) <= 0) {
                return;
            }
        }
    });
    const long before = ResidentKiB();
    // Pure noise, then frames of the largest length, each a request to log: 32 MiB in all.
    std::string junk(1 << 20, '\x55');
    std::string frames;
    while (frames.size() < junk.size()) {
        frames += std::string("\x02\x80\x00\x8F\xFF", 5) + std::string(257, '\0');
    }
    for (int round = 0; round < (kMemoryMeasured ? 32 : 8); ++round) {
        const std::string& chunk = round % 2 == 0 ? junk : frames;
        for (size_t sent = 0; sent < chunk.size();) {
            const ssize_t n = send(client, chunk.data() + sent, chunk.size() - sent, MSG_NOSIGNAL);
            ASSERT_GT(n, 0);
            sent += static_cast<size_t>(n);
        }
    }
    // The last frames are in: the log has stopped growing.
    const Bytes probe = requestFrame(0x8F);
    ASSERT_EQ(send(client, probe.data(), probe.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(probe.size()));
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < end &&
           (head.requests().empty() || head.requests().back() != probe)) {
        std::this_thread::sleep_for(20ms);
    }
    const long grown = ResidentKiB() - before;
    done = true;
    shutdown(client, SHUT_RDWR);
    drain.join();
    close(client);
    EXPECT_EQ(head.requests().size(), Head::kRequestLogLimit) << "the most recent ones";
    // The log's 10000 frames of 262 bytes are about 3 MiB; before the bounds, 32 MiB of
    // traffic kept more than 20 MiB.
    if (kMemoryMeasured) {
        EXPECT_LT(grown, 12 * 1024) << "KiB kept after 32 MiB of junk";
    }
}

TEST(Bounds, TheRequestLogKeepsTheMostRecentEntries) {
    Head head;
    for (size_t n = 0; n < Head::kRequestLogLimit + 5; ++n) {
        head.serve(requestFrame(0x85, {static_cast<uint8_t>(n % 2 == 0 ? 0x04 : 0x00)}));
    }
    head.serve(requestFrame(0x8F));
    const std::vector<Bytes> log = head.requests();
    ASSERT_EQ(log.size(), Head::kRequestLogLimit);
    EXPECT_EQ(log.back(), requestFrame(0x8F));
    EXPECT_EQ(log.front(), requestFrame(0x85, {0x04})) << "the first six are gone";

    uint64_t seen = 0;
    EXPECT_EQ(head.requestsAfter(seen).size(), Head::kRequestLogLimit);
    head.clearRequests();
    EXPECT_TRUE(head.requests().empty());
    head.serve(requestFrame(0x99));
    EXPECT_EQ(head.requestsAfter(seen), std::vector<Bytes>{requestFrame(0x99)});
}

TEST(Bounds, ControlPortDropsEndlessLinesAndServesSeveralClients) {
    Head head;
    ControlServer control(head, nullptr);
    const int idle = headsim_test::ConnectLoopback(control.port());
    ASSERT_GE(idle, 0);
    const int endless = headsim_test::ConnectLoopback(control.port());
    ASSERT_GE(endless, 0);
    const std::string noEnd(64 * 1024, 'x');
    send(endless, noEnd.data(), noEnd.size(), MSG_NOSIGNAL);
    EXPECT_TRUE(headsim_test::SeesHangUp(endless, 5s)) << "a line past the limit drops its client";

    // While the idle client stays connected, another one is answered.
    const int active = headsim_test::ConnectLoopback(control.port());
    ASSERT_GE(active, 0);
    const std::string clear = "clear\n";
    send(active, clear.data(), clear.size(), MSG_NOSIGNAL);
    EXPECT_EQ(ReadLine(active, 5s), "ok");
    send(idle, clear.data(), clear.size(), MSG_NOSIGNAL);
    EXPECT_EQ(ReadLine(idle, 5s), "ok");
    for (const int fd : {idle, endless, active}) {
        close(fd);
    }
}

// Its terminal closed, the program tidies up as when it is interrupted.
TEST(Bounds, TheServerRemovesItsComLinkOnEveryStopSignal) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        std::string pattern = (std::filesystem::temp_directory_path() / "headsim_ports.XXXXXX");
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        const std::filesystem::path link = std::filesystem::path(pattern) / "com7";
        std::vector<std::string> args = {HEADSIM_SERVER_PATH, "--ports-dir", pattern,  "--com", "7",
                                         "--tcp-port",        "0",           "--quiet"};
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
        pid_t pid = -1;
        ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (!std::filesystem::is_symlink(link) && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(10ms);
        }
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        kill(pid, signal);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)))
            << "the link stays behind";
        std::filesystem::remove_all(pattern);
    }
}

}  // namespace
}  // namespace headsim
