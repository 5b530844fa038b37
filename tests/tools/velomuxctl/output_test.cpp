// What the tool says, and where: output that cannot be written, refusals read by scripts with
// --json, labels that would drive the terminal, and a serial port another program holds.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include "tool_fixture.h"

namespace velomuxctl_test {
namespace {

using namespace std::chrono_literals;

class ToolOutput : public ToolTest {};

// A full disk or a reader that went away is a failure, after the same frames as a delivered
// output (so a motion is still stopped first).
TEST_P(ToolOutput, OutputThatCannotBeWrittenIsAFailure) {
    const std::vector<std::vector<std::string>> commands = {
        {"--json", "autopilot", "show"}, {"info"}, {"labels"}, {"--json", "move", "left", "0.05"}};
    for (const auto& args : commands) {
        head.clearRequests();
        const Finished delivered = Tool(args);
        ASSERT_EQ(delivered.exitStatus, 0) << delivered.err;
        const std::vector<std::string> frames = SentFrames();
        for (const Output output : {Output::DevFull, Output::ClosedPipe, Output::Closed}) {
            SCOPED_TRACE(args[args.size() > 2 ? 1 : 0] + (output == Output::DevFull ? " >/dev/full"
                                                          : output == Output::ClosedPipe
                                                              ? " | closed"
                                                              : " <&- >&-"));
            head.clearRequests();
            const Finished run = Tool(args, {}, output);
            EXPECT_EQ(run.exitStatus, 1);
            EXPECT_NE(run.err.find("velomuxctl: cannot write the output: "), std::string::npos)
                << run.err;
            EXPECT_EQ(SentFrames(), frames);
            EXPECT_EQ(head.motionDirection(headsim::kAxisPan), -1);
        }
    }
}

// What the tool says without asking the head fails as loudly when it cannot be written.
TEST_P(ToolOutput, HelpAndVersionThatCannotBeWrittenAreAFailure) {
    const std::vector<std::vector<std::string>> commands = {
        {"--version"}, {"--help"}, {"help", "move"}};
    for (const auto& args : commands) {
        for (const Output output : {Output::DevFull, Output::ClosedPipe, Output::Closed}) {
            SCOPED_TRACE(args.back() + (output == Output::DevFull      ? " >/dev/full"
                                        : output == Output::ClosedPipe ? " | closed"
                                                                       : " <&- >&-"));
            const Finished run = RunTool(args, {}, output);
            EXPECT_EQ(run.exitStatus, 1);
            EXPECT_NE(run.err.find("velomuxctl: cannot write the output: "), std::string::npos)
                << run.err;
        }
        EXPECT_EQ(RunTool(args).exitStatus, 0);
    }
}

TEST_P(ToolOutput, WithJsonARefusalIsAJsonErrorToo) {
    const std::vector<std::vector<std::string>> cases = {
        {"--json", "move", "sideways"},  {"--json", "preset", "17"}, {"--json", "jump"}, {"--json"},
        {"--json", "--verbose", "info"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.back());
        const Finished run = Tool(args);
        EXPECT_EQ(run.exitStatus, 2);
        nlohmann::json report;
        ASSERT_NO_THROW(report = nlohmann::json::parse(run.out)) << run.out;
        ASSERT_TRUE(report["error"]["message"].is_string()) << run.out;
        EXPECT_NE(run.err.find(report["error"]["message"].get<std::string>()), std::string::npos)
            << run.err;
    }
    EXPECT_TRUE(head.requests().empty());
}

// Labels are printable text only, as the panel's label field takes them; what the head already
// holds is shown with its control characters made harmless.
TEST_P(ToolOutput, LabelsWithControlCharactersAreRefused) {
    const struct {
        std::string label;
        bool taken;
    } cases[] = {
        {"A\x1B[2J", false},     {"A\nB", false},      {"A\tB", false},
        {"\x7F", false},         {"A\xC2\x85", false},  // NEL, a control character in UTF-8
        {"Cam\xC3\xA9ra", true}, {"Tor 1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        head.clearRequests();
        const Finished run = Tool({"preset", "2", "set", c.label});
        if (c.taken) {
            EXPECT_EQ(run.exitStatus, 0) << run.err;
            EXPECT_EQ(head.commandCodes(), (std::vector<uint8_t>{0x91, 0xF5, 0xF6}));
        } else {
            EXPECT_EQ(run.exitStatus, 2);
            EXPECT_NE(run.err.find("a label is printable text only"), std::string::npos) << run.err;
            EXPECT_EQ(run.err.find_first_of("\x1B\x7F\t"), std::string::npos) << "echoed raw";
            EXPECT_TRUE(head.requests().empty());
        }
    }
    head.setMemory(0x7018, {'A', 0x1B, '[', '2', 'J', '\n', 0xC2, 0x9B});  // ... and a C1 CSI
    const Finished labels = Tool({"labels"});
    EXPECT_NE(labels.out.find(" 3  A?[2J??\n"), std::string::npos) << labels.out;
}

TEST_P(ToolOutput, APortInUseIsSaidSo) {
    if (line() == Line::Lan) {
        GTEST_SKIP() << "a serial line only";
    }
    const auto holder = Start({"move", "left"});
    ASSERT_EQ(head.waitForRequests(1, 10s), 1u);
    const Finished second = Tool({"info"});
    EXPECT_EQ(second.exitStatus, 1);
    EXPECT_NE(second.err.find(": port in use by another program ("), std::string::npos)
        << second.err;
    holder->Signal(SIGINT);
    EXPECT_EQ(holder->Wait().signal, SIGINT);
}

INSTANTIATE_TEST_SUITE_P(Lines, ToolOutput, ::testing::Values(Line::Serial, Line::Lan), LineName);

}  // namespace
}  // namespace velomuxctl_test
