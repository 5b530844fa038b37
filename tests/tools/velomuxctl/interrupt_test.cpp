// A motion the tool started is stopped before the tool ends, however it is asked to end.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <cstring>

#include "tool_fixture.h"

namespace velomuxctl_test {
namespace {

using namespace std::chrono_literals;

struct InterruptCase {
    std::vector<std::string> args;
    int signal;
    headsim::Bytes start;
};

class Interrupt : public ToolTest {};

TEST_P(Interrupt, StopSignalStopsBothAxesThenEndsTheTool) {
    const std::vector<InterruptCase> cases = {
        {{"move", "left", "30"}, SIGINT, Frame(0x83, {0x04, 0x00})},
        {{"move", "down-right"}, SIGTERM, Frame(0x83, {0x07, 0x01})},
        {{"--json", "move", "up", "600"}, SIGHUP, Frame(0x83, {0x00, 0x01})},
        {{"move", "left"}, SIGQUIT, Frame(0x83, {0x04, 0x00})},
        // timeout -s ALRM, and the other signals whose default ends a process
        {{"move", "right", "30"}, SIGALRM, Frame(0x83, {0x04, 0x01})},
        {{"move", "up"}, SIGUSR1, Frame(0x83, {0x00, 0x01})},
        {{"move", "down"}, SIGUSR2, Frame(0x83, {0x00, 0x00})},
        {{"move", "up-left"}, SIGVTALRM, Frame(0x83, {0x07, 0x10})},
        {{"move", "left", "30"}, SIGPWR, Frame(0x83, {0x04, 0x00})},
        {{"move", "left"}, SIGXCPU, Frame(0x83, {0x04, 0x00})},
        {{"move", "left"}, SIGABRT, Frame(0x83, {0x04, 0x00})},
        {{"move", "left"}, SIGPROF, Frame(0x83, {0x04, 0x00})},
        {{"move", "left"}, SIGRTMIN, Frame(0x83, {0x04, 0x00})},
        {{"move", "left"}, SIGRTMAX, Frame(0x83, {0x04, 0x00})},
    };
    // SIGQUIT, SIGXCPU and SIGABRT end the tool with a core dump by default; none is wanted in the
    // build folder.
    rlimit core{};
    getrlimit(RLIMIT_CORE, &core);
    core.rlim_cur = 0;
    setrlimit(RLIMIT_CORE, &core);
    for (const InterruptCase& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.signal)) + ", " + c.args.back());
        head.clearRequests();
        const auto tool = Start(c.args);
        ASSERT_EQ(head.waitForRequests(1, 10s), 1u);
        EXPECT_NE(
            head.motionDirection(headsim::kAxisPan) + head.motionDirection(headsim::kAxisTilt), -2)
            << "the head moves";
        const auto sent = std::chrono::steady_clock::now();
        tool->Signal(c.signal);
        const Finished run = tool->Wait();
        EXPECT_LT(std::chrono::steady_clock::now() - sent, 5s) << "the wait ends at the signal";
        EXPECT_EQ(run.signal, c.signal) << "ends by the signal it was sent; " << run.err;
        EXPECT_EQ(SentFrames(),
                  (std::vector<std::string>{ToHex(c.start), ToHex(Frame(0x84, {0x00})),
                                            ToHex(Frame(0x84, {0x04}))}));
        EXPECT_EQ(head.motionDirection(headsim::kAxisPan), -1);
        EXPECT_EQ(head.motionDirection(headsim::kAxisTilt), -1);
    }
}

// The answer to the start was lost, but the head may be moving all the same.
TEST_P(Interrupt, AFailedStartIsStoppedToo) {
    head.injectFault({headsim::FaultKind::BadChecksum});
    const Finished run = Tool({"move", "right", "10"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.err.find("starting the motion: the answer's checksum is wrong (1103)"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(head.commandCodes(), (std::vector<uint8_t>{0x83, 0x84, 0x84}));
    EXPECT_EQ(head.motionDirection(headsim::kAxisPan), -1);
}

INSTANTIATE_TEST_SUITE_P(Lines, Interrupt, ::testing::Values(Line::Serial, Line::Lan), LineName);

}  // namespace
}  // namespace velomuxctl_test
