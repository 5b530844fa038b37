// The library's frame trace, as the tool switches it on and as VELOMUX_TRACE does for any
// program.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "stalled_terminal.h"
#include "tool_fixture.h"

namespace velomuxctl_test {
namespace {

struct TraceLine {
    long long micros = 0;
    long thread = 0;
    std::string event;
    std::string details;
};

std::vector<TraceLine> ParseTrace(const std::string& text) {
    std::vector<TraceLine> lines;
    std::istringstream in(text);
    for (std::string row; std::getline(in, row);) {
        std::istringstream fields(row);
        TraceLine line;
        fields >> line.micros >> line.thread >> line.event;
        std::getline(fields >> std::ws, line.details);
        lines.push_back(line);
    }
    return lines;
}

class Trace : public ToolTest {};

TEST_P(Trace, RefusedThenAcceptedExchangeShowsEveryStepInOrder) {
    head.injectFault({headsim::FaultKind::Refuse, 2});
    const Finished run = Tool({"--trace", "speed", "pan"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, "pan speed level 1\n");

    const std::string request = ToHex(Frame(0x85, {0x04}));
    const std::string response = "02 40 00 85 00 00 01 00 C6";
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"open", "COM1 "},
        {"purge", ""},
        {"request", request},
        {"received", "15"},
        {"refused", "15 (1 of 4)"},
        {"purge", ""},
        {"request", request},
        {"received", "15"},
        {"refused", "15 (2 of 4)"},
        {"purge", ""},
        {"request", request},
        {"received", response},
        {"accepted", "02"},
        {"response", response},
        {"close", ""},
    };
    const std::vector<TraceLine> lines = ParseTrace(run.err);
    ASSERT_EQ(lines.size(), expected.size()) << run.err;
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].event, expected[i].first);
        if (expected[i].first == "open") {
            EXPECT_EQ(lines[i].details.rfind("COM1 ", 0), 0u) << lines[i].details;
        } else {
            EXPECT_EQ(lines[i].details, expected[i].second);
        }
        EXPECT_EQ(lines[i].thread, lines[0].thread);
        if (i > 0) {
            EXPECT_GE(lines[i].micros, lines[i - 1].micros) << "monotonic";
        }
    }
}

TEST_P(Trace, FailureEndsWithTheRecordedError) {
    head.injectFault({headsim::FaultKind::WrongEcho});
    const Finished run = Tool({"--trace", "home"});
    EXPECT_EQ(run.exitStatus, 1);
    const std::vector<TraceLine> lines = ParseTrace(run.err);
    ASSERT_GE(lines.size(), 3u) << run.err;
    // The error line comes before the tool's own sentence and the close.
    const auto error = std::find_if(lines.begin(), lines.end(),
                                    [](const TraceLine& l) { return l.event == "error"; });
    ASSERT_NE(error, lines.end()) << run.err;
    EXPECT_EQ(error->details, "class 0 code 1101");
    EXPECT_EQ(std::prev(error)->event, "response");
    EXPECT_NE(run.err.find("velomuxctl: moving to the home position: the answer is for another "
                           "command (1101), error class 0"),
              std::string::npos);
}

// Off, to a file, or to a file that cannot be opened: the result and the output are the same.
TEST_P(Trace, ChangesNoResult) {
    const std::string file = (files / "trace.txt").string();
    std::ofstream(file) << "earlier line\n";
    const Finished untraced = Tool({"--json", "sync"});
    const Finished toFile = Tool({"--json", "sync"}, {{"VELOMUX_TRACE", file}});
    for (const Finished* run : {&untraced, &toFile}) {
        EXPECT_EQ(run->exitStatus, 0);
        EXPECT_EQ(run->out, untraced.out);
        EXPECT_EQ(run->err, "");
    }
    std::ifstream in(file);
    const std::string written((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(written.rfind("earlier line\n", 0), 0u) << "appended";
    const std::vector<TraceLine> lines = ParseTrace(written.substr(13));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().event, "open");
    EXPECT_EQ(lines.back().event, "close");
}

// What VELOMUX_TRACE may name besides a plain file. None holds the first call up, none is
// replaced, and the commands go through as without a trace; what is no file or terminal is
// skipped with one line on stderr.
TEST_P(Trace, HostileTargetsNeitherBlockNorChangeTheResult) {
    const auto fifo = files / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const auto folder = files / "folder";
    std::filesystem::create_directory(folder);
    const auto linkToFifo = files / "link";
    std::filesystem::create_symlink(fifo, linkToFifo);
    const struct {
        std::string target;
        std::string said;  // the line on stderr, or "" when the trace goes there silently
    } cases[] = {
        {fifo.string(), "neither a regular file nor a terminal or other character device"},
        {linkToFifo.string(), "neither a regular file nor a terminal or other character device"},
        {folder.string(), "neither a regular file nor a terminal or other character device"},
        {(files / "no" / "such" / "dir").string(), "No such file or directory"},
        {"/dev/null", ""},
    };
    head.clearRequests();
    const Finished untraced = Tool({"--json", "sync"});
    const std::vector<std::string> frames = SentFrames();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        head.clearRequests();
        const auto start = std::chrono::steady_clock::now();
        const Finished run = Tool({"--json", "sync"}, {{"VELOMUX_TRACE", c.target}});
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.out, untraced.out);
        EXPECT_EQ(SentFrames(), frames);
        if (c.said.empty()) {
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_EQ(run.err,
                      "velomux: VELOMUX_TRACE " + c.target + ": " + c.said + "; no trace\n");
        }
    }
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

// A terminal that takes nothing holds no call: the motion starts, and a signal still stops it and
// ends the tool, whether the trace goes to the standard error (--trace) or names the terminal.
TEST_P(Trace, AStalledTerminalHoldsNoMotionAndNoSignal) {
    using namespace std::chrono_literals;
    using trace_test::Stall;
    const trace_test::StalledTerminal terminal;
    // The tool's standard error as a shell gives it: a blocking descriptor of its own.
    const int err = open(terminal.path().c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(err, 0);
    for (const Stall stall : {Stall::NobodyReads, Stall::Paused}) {
        for (const bool viaStandardError : {true, false}) {
            SCOPED_TRACE(std::string(trace_test::StallName(stall)) +
                         (viaStandardError ? ", --trace" : ", VELOMUX_TRACE=terminal"));
            head.clearRequests();
            terminal.Stop(stall);
            std::vector<std::string> args = ConnectOptions();
            if (viaStandardError) {
                args.push_back("--trace");
            }
            args.insert(args.end(), {"move", "left"});
            ToolProcess tool(args,
                             {{"TMPDIR", tmp.string()},
                              {"VELOMUX_TRACE", viaStandardError ? "" : terminal.path()}},
                             Output::Captured, viaStandardError ? err : -1);
            const bool started = head.waitForRequests(1, 5s) == 1;
            EXPECT_TRUE(started) << "the trace held the motion's start";
            if (!started) {
                terminal.Release();  // lets the tool go on, so that the rest can be checked
                head.waitForRequests(1, 5s);
            }
            const auto sent = std::chrono::steady_clock::now();
            tool.Signal(SIGTERM);
            const Finished run = tool.Wait();
            EXPECT_LT(std::chrono::steady_clock::now() - sent, 5s) << "the tool ends at once";
            EXPECT_EQ(run.signal, SIGTERM) << run.err;
            EXPECT_EQ(SentFrames(), (std::vector<std::string>{ToHex(Frame(0x83, {0x04, 0x00})),
                                                              ToHex(Frame(0x84, {0x00})),
                                                              ToHex(Frame(0x84, {0x04}))}));
            EXPECT_EQ(head.motionDirection(headsim::kAxisPan), -1);
            EXPECT_EQ(run.err, "") << "the trace went to the terminal";
            terminal.Release();
        }
    }
    close(err);
}

INSTANTIATE_TEST_SUITE_P(Lines, Trace, ::testing::Values(Line::Serial), LineName);

}  // namespace
}  // namespace velomuxctl_test
