// The frame trace on a terminal that takes nothing: one that nobody reads, and one paused as
// Ctrl+S pauses it. Every call keeps its limit, and once the terminal takes lines again the
// trace says how many it lost. The trace target is decided once per process, so this runner
// points VELOMUX_TRACE at its own pseudo-terminal before the library's first call.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <regex>
#include <string>
#include <thread>

#include "link_fixture.h"
#include "stalled_terminal.h"

namespace velomux_test {
namespace {

using namespace std::chrono_literals;
using trace_test::Stall;

std::unique_ptr<trace_test::StalledTerminal> g_terminal;

class TraceTarget : public ::testing::TestWithParam<Line> {};

TEST_P(TraceTarget, EveryCallKeepsItsLimitAndTheLostLinesAreCounted) {
    for (const Stall stall : {Stall::NobodyReads, Stall::Paused}) {
        SCOPED_TRACE(trace_test::StallName(stall));
        HeadLink link;
        g_terminal->Stop(stall);
        // Open, a call that succeeds and one the head never answers, each timed; in a thread of
        // its own, so that a call held by the trace fails the test instead of hanging it.
        auto calls = std::async(std::launch::async, [&] {
            std::vector<std::chrono::steady_clock::duration> took;
            auto timed = [&](auto call) {
                const auto start = std::chrono::steady_clock::now();
                const int32_t result = call();
                took.push_back(std::chrono::steady_clock::now() - start);
                return result;
            };
            EXPECT_EQ(timed([&] { return link.Open(GetParam()); }), 0);
            int32_t mode = -1;
            EXPECT_EQ(timed([&] { return PTZ_GetPanTiltSyncMode(&mode); }), 0);
            link.head.injectFault({headsim::FaultKind::Silent});
            EXPECT_EQ(timed([&] { return PTZ_GetPanTiltSyncMode(&mode); }), 1);
            return took;
        });
        if (calls.wait_for(10s) != std::future_status::ready) {
            g_terminal->Release();  // lets the held call go, so that the test can end
            calls.wait();
            FAIL() << "a call waited for the trace";
        }
        const auto took = calls.get();
        ASSERT_EQ(took.size(), 3u);
        EXPECT_LT(took[0], 2s) << "open";
        EXPECT_LT(took[1], 2s) << "answered call";
        EXPECT_LT(took[2], std::chrono::milliseconds(kTestLimitMs) + 2s) << "unanswered call";

        g_terminal->Release();
        int32_t mode = -1;
        EXPECT_EQ(PTZ_GetPanTiltSyncMode(&mode), 0);
        const std::string written = g_terminal->Drain();
        // The first line it takes again counts what was dropped: at least the open, two
        // requests, a timeout and the error.
        std::smatch lost;
        ASSERT_TRUE(std::regex_search(written, lost, std::regex("^\\d+ \\d+ lost (\\d+) lines\n")))
            << written;
        EXPECT_GE(std::stoi(lost[1]), 5) << written;
        EXPECT_NE(written.find(" request 02 80 00 99 00 03 18\n"), std::string::npos) << written;
        EXPECT_EQ(written.find(" lost ", static_cast<size_t>(lost.length())), std::string::npos)
            << written;
    }
}

// A reader that takes a little at a time makes room for parts of lines: a line the terminal took
// in part is finished before anything else, so that every line arrives whole.
TEST_P(TraceTarget, ALineTakenInPartIsFinishedBeforeTheNext) {
    HeadLink link;
    g_terminal->Stop(Stall::NobodyReads);
    ASSERT_EQ(link.Open(GetParam()), 0);
    std::string read;
    for (int i = 0; i < 200; ++i) {
        read += g_terminal->Read(97);
        int32_t mode = -1;
        ASSERT_EQ(PTZ_GetPanTiltSyncMode(&mode), 0);
    }
    // Room for all: the rest of a line goes out with the next line.
    read += g_terminal->Drain();
    int32_t mode = -1;
    ASSERT_EQ(PTZ_GetPanTiltSyncMode(&mode), 0);
    std::this_thread::sleep_for(100ms);
    read += g_terminal->Drain();
    const std::string trace = read.substr(read.find_first_not_of('.'));
    const std::regex whole(
        "\\d+ \\d+ (lost \\d+ lines?|purge|request 02 80 00 99 00 03 18|accepted 02|"
        "(received|response)( [0-9A-F]{2})+)");
    size_t lines = 0;
    for (size_t at = 0, end; (end = trace.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = trace.substr(at, end - at);
        EXPECT_TRUE(std::regex_match(line, whole)) << "line " << lines << ": " << line;
        ++lines;
    }
    EXPECT_GT(lines, 100u);
    EXPECT_EQ(trace.back(), '\n');
}

// A program whose standard error is a pipe that nobody reads any more does not die of its trace:
// the trace's write meets a broken pipe, and the program carries on.
TEST(TraceOnAPipe, AReaderThatWentAwayEndsNoProgram) {
    headsim::Head head;
    headsim::TcpServer tcp(head);
    int err[2];
    ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
    close(err[0]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    // As from a shell: SIGPIPE at its default, which ends a program.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    std::string program = TRACE_PROBE_PATH;
    std::string port = std::to_string(tcp.port());
    std::string count = "20";
    char* argv[] = {program.data(), port.data(), count.data(), nullptr};
    std::string trace = "VELOMUX_TRACE=stderr";
    char* envp[] = {trace.data(), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, &attributes, argv, envp), 0);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(err[1]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_FALSE(WIFSIGNALED(status)) << "ended by " << strsignal(WTERMSIG(status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(head.requests().size(), 20u);
}

INSTANTIATE_TEST_SUITE_P(Lines, TraceTarget, ::testing::Values(Line::Serial, Line::Lan), LineName);

}  // namespace
}  // namespace velomux_test

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    try {
        velomux_test::g_terminal = std::make_unique<trace_test::StalledTerminal>();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    setenv("VELOMUX_TRACE", velomux_test::g_terminal->path().c_str(), 1);
    return RUN_ALL_TESTS();
}
