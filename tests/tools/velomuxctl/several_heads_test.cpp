// velomuxctl on several heads at once: two simulated heads on pseudo-terminals (--device) and two
// on TCP loopback (--lan). The command runs on every head together, each result is named after
// its head, a failure on one head is named and does not hold up the others, and a stop signal
// stops every motion the tool started.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "tool_fixture.h"

namespace velomuxctl_test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Even indexes are served on a pseudo-terminal and odd ones on TCP, so four gives two of each
// kind, interleaved in the order the tool is given them.
constexpr size_t kHeads = 4;

// The servers hold references to the heads, so each head sits behind a unique_ptr: its address
// stays the same while heads_ grows. heads_ is declared before ptys_ and tcps_ and is therefore
// destroyed after them.
class SeveralHeads : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "velomuxctl_heads.XXXXXX").string();
        // mkdtemp replaces the X's inside the string itself, so the real folder name can be read
        // from pattern only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        files_ = pattern;
        tmp_ = files_ / "tmp";
        std::filesystem::create_directory(tmp_);
        std::filesystem::create_directory(files_ / "ports");  // no comN of the user's own
        // names_ and options_ are filled in the same pass, which makes index i mean the same head
        // in heads_, names_ and the tool's command line. Heads 0 and 2 get --device, heads 1 and 3
        // get --lan.
        for (size_t i = 0; i < kHeads; ++i) {
            heads_.push_back(std::make_unique<headsim::Head>());
            if (i % 2 == 0) {
                ptys_.push_back(std::make_unique<headsim::PtyServer>(*heads_.back()));
                names_.push_back(ptys_.back()->slavePath());
                options_.insert(options_.end(), {"--device", names_.back()});
            } else {
                tcps_.push_back(std::make_unique<headsim::TcpServer>(*heads_.back()));
                names_.push_back("127.0.0.1:" + std::to_string(tcps_.back()->port()));
                options_.insert(options_.end(), {"--lan", names_.back()});
            }
        }
    }
    // The emptiness check has to come before remove_all, which deletes tmp_ along with files_.
    void TearDown() override {
        EXPECT_TRUE(std::filesystem::is_empty(tmp_)) << "a private port folder was left behind";
        std::filesystem::remove_all(files_);
    }

    // The empty VELOMUX_TRACE takes the variable out of the tool's environment, so a trace set in
    // the tester's shell cannot add lines to the stderr compared here.
    std::map<std::string, std::string> Environment() const {
        return {{"TMPDIR", tmp_.string()},
                {"VELOMUX_TRACE", ""},
                {"VELOMUX_PORTS", (files_ / "ports").string()}};
    }
    // Connection options go before the command and its arguments. An empty `options` means all
    // four heads; a test that wants another set passes the full list.
    Finished Tool(std::vector<std::string> args, std::vector<std::string> options = {}) const {
        if (options.empty()) {
            options = options_;
        }
        options.insert(options.end(), args.begin(), args.end());
        return RunTool(options, Environment());
    }
    std::vector<std::string> SentFrames(size_t head) const {
        std::vector<std::string> frames;
        for (const auto& request : heads_[head]->requests()) {
            frames.push_back(ToHex(request));
        }
        return frames;
    }

    std::filesystem::path files_;
    std::filesystem::path tmp_;
    std::vector<std::unique_ptr<headsim::Head>> heads_;
    std::vector<std::unique_ptr<headsim::PtyServer>> ptys_;
    std::vector<std::unique_ptr<headsim::TcpServer>> tcps_;
    std::vector<std::string> names_;    // as the tool names them
    std::vector<std::string> options_;  // every head, in order
};

TEST_F(SeveralHeads, EachResultLineStartsWithItsHeadsName) {
    // Each head gets a different level, 1 to 4, so an answer printed under the wrong name would
    // fail the comparison.
    for (size_t i = 0; i < kHeads; ++i) {
        heads_[i]->setSpeedLevel(headsim::kAxisPan, static_cast<int>(i) + 1);
    }
    const Finished run = Tool({"speed", "pan"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    std::string expected;
    for (size_t i = 0; i < kHeads; ++i) {
        expected += names_[i] + ": pan speed level " + std::to_string(i + 1) + "\n";
        // An exact list also proves that the query went out once per head, with no repeats.
        EXPECT_EQ(SentFrames(i), (std::vector<std::string>{ToHex(Frame(0x85, {0x04}))}));
    }
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "");

    // Output of several lines: every line carries the name.
    const Finished info = Tool({"info"});
    EXPECT_EQ(info.exitStatus, 0) << info.err;
    EXPECT_NE(info.out.find(names_[3] + ": tilt unit   02.10.0003\n"), std::string::npos)
        << info.out;
    // Three lines for each of the four heads make 12 newlines, so an extra or missing line shows
    // up even though only one line is compared by its text.
    EXPECT_EQ(std::count(info.out.begin(), info.out.end(), '\n'), 3 * static_cast<int>(kHeads));
}

TEST_F(SeveralHeads, JsonIsOneArrayWithAnObjectPerHead) {
    for (size_t i = 0; i < kHeads; ++i) {
        heads_[i]->setSyncMode(static_cast<int>(i % 2));
    }
    // Only head 2 fails. The others report i % 2, that is 0, 1 and 1 for heads 0, 1 and 3.
    heads_[2]->injectFault({headsim::FaultKind::WrongEcho});
    const Finished run = Tool({"--json", "sync"});
    // One failing head is enough to make the whole run exit with 1, though the other three
    // answered.
    EXPECT_EQ(run.exitStatus, 1);
    const nlohmann::json report = nlohmann::json::parse(run.out);
    // Size and type are asserted, not just expected, because the loop below indexes the array.
    ASSERT_TRUE(report.is_array());
    ASSERT_EQ(report.size(), kHeads);
    for (size_t i = 0; i < kHeads; ++i) {
        EXPECT_EQ(report[i]["head"].get<std::string>(), names_[i]);
        if (i == 2) {
            EXPECT_EQ(report[i]["error"]["code"].get<long long>(), 1101);
            EXPECT_EQ(report[i]["error"]["class"].get<long long>(), 0);
        } else {
            EXPECT_EQ(report[i]["command"].get<std::string>(), "sync");
            EXPECT_EQ(report[i]["mode"].get<long long>(), static_cast<long long>(i % 2));
        }
    }
    // With --json the failure is reported twice: as an error object in the array and as this
    // sentence on stderr.
    EXPECT_EQ(run.err, "velomuxctl: " + names_[2] +
                           ": reading the synchronisation mode: the answer is for another "
                           "command (1101), error class 0\n");
}

// A head that fails, or that cannot even be opened, is named; the others go on.
TEST_F(SeveralHeads, AFailureIsNamedAndTheOtherHeadsGoOn) {
    heads_[1]->injectFault({headsim::FaultKind::BadStatus});
    std::vector<std::string> options = options_;
    // The unopenable head goes first, so the others are reached only if the tool carries on after
    // a failed open. COM99 does not exist because VELOMUX_PORTS names an empty folder.
    options.insert(options.begin(), {"--com", "99"});
    const Finished run = Tool({"stop"}, options);
    EXPECT_EQ(run.exitStatus, 1);
    // The two failures are searched for separately, so the test does not depend on which is
    // printed first.
    EXPECT_NE(run.err.find("velomuxctl: com99: opening COM99: No such file or directory (2)"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("velomuxctl: " + names_[1] +
                           ": stopping the tilt axis: the head did not carry out the command "
                           "(1102)"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.out,
              names_[0] + ": stopped\n" + names_[2] + ": stopped\n" + names_[3] + ": stopped\n");
    // Both stop commands reach every head, including head 1: its tilt stop is the one refused, and
    // the pan stop still follows.
    for (size_t i = 0; i < kHeads; ++i) {
        EXPECT_EQ(heads_[i]->commandCodes(), (std::vector<uint8_t>{0x84, 0x84})) << names_[i];
    }
}

// The timed motion runs on every head over the same time: the starts come together, not one
// head after the other.
TEST_F(SeveralHeads, MoveStartsOnEveryHeadTogether) {
    constexpr auto kMove = 400ms;
    std::vector<Clock::time_point> started(kHeads);
    std::vector<Clock::time_point> stopped(kHeads);
    // ToolProcess is used directly because the heads must be watched while the tool is still
    // running; RunTool would return only after the motion was over.
    ToolProcess tool(
        [&] {
            std::vector<std::string> args = options_;
            args.insert(args.end(), {"move", "right", "0.4"});
            return args;
        }(),
        Environment());
    const auto deadline = Clock::now() + 10s;
    // Eight events are awaited: for each head the motion start and the first of its two stop
    // frames.
    size_t pending = 2 * kHeads;
    std::vector<bool> seenStart(kHeads, false);
    std::vector<bool> seenStop(kHeads, false);
    // The deadline keeps a head that never gets its command from hanging the test; pending then
    // stays above zero and the assertion after Wait fails.
    while (pending > 0 && Clock::now() < deadline) {
        for (size_t i = 0; i < kHeads; ++i) {
            // The number of requests tells the phase: one means the motion has started, two that
            // stopping has begun. The times are those at which this loop noticed the change, about
            // a millisecond apart at best.
            const size_t count = heads_[i]->requests().size();
            if (!seenStart[i] && count >= 1) {
                seenStart[i] = true;
                started[i] = Clock::now();
                --pending;
            }
            if (!seenStop[i] && count >= 2) {
                seenStop[i] = true;
                stopped[i] = Clock::now();
                --pending;
            }
        }
        std::this_thread::sleep_for(1ms);
    }
    // Waiting first collects stderr for the failure message and lets the last stop frame arrive
    // before the frames are compared.
    const Finished run = tool.Wait();
    ASSERT_EQ(pending, 0u) << run.err;
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    const auto [firstStart, lastStart] = std::minmax_element(started.begin(), started.end());
    // The limit is 200 ms. Run one after another, four moves of 400 ms would put the last start at
    // least 1200 ms after the first.
    EXPECT_LT(*lastStart - *firstStart, kMove / 2) << "the heads started one after another";
    for (size_t i = 0; i < kHeads; ++i) {
        EXPECT_EQ(SentFrames(i), (std::vector<std::string>{ToHex(Frame(0x83, {0x04, 0x01})),
                                                           ToHex(Frame(0x84, {0x00})),
                                                           ToHex(Frame(0x84, {0x04}))}))
            << names_[i];
        // The 50 ms of slack covers a start that the polling loop noticed late, which makes the
        // measured motion look shorter than it was.
        EXPECT_GE(stopped[i] - started[i], kMove - 50ms) << names_[i];
        EXPECT_NE(run.out.find(names_[i] + ": moved right for 0.4 s, stopped\n"), std::string::npos)
            << run.out;
    }
}

// The move has no duration here, so the stop frames can come only from the handling of the signal.
TEST_F(SeveralHeads, StopSignalsStopEveryHeadThenEndTheTool) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        // The heads outlive each round. Without clearing, the three frames of the previous signal
        // would satisfy the wait below at once and spoil the exact comparison.
        for (auto& head : heads_) {
            head->clearRequests();
        }
        std::vector<std::string> args = options_;
        args.insert(args.end(), {"move", "up-left"});
        ToolProcess tool(args, Environment());
        for (size_t i = 0; i < kHeads; ++i) {
            // The signal is held back until every head has its start frame; sent earlier, it could
            // end the tool before some head had moved, and the expected three frames would not be
            // there.
            ASSERT_EQ(heads_[i]->waitForRequests(1, 10s), 1u) << names_[i];
        }
        tool.Signal(signal);
        const Finished run = tool.Wait();
        // The tool must die of the signal itself, as a shell expects, and not turn it into an
        // ordinary exit status.
        EXPECT_EQ(run.signal, signal) << run.err;
        for (size_t i = 0; i < kHeads; ++i) {
            EXPECT_EQ(SentFrames(i), (std::vector<std::string>{ToHex(Frame(0x83, {0x07, 0x10})),
                                                               ToHex(Frame(0x84, {0x00})),
                                                               ToHex(Frame(0x84, {0x04}))}))
                << names_[i];
            // Besides the frames received, the simulator's own state is checked: neither axis is
            // left with a direction.
            EXPECT_EQ(heads_[i]->motionDirection(headsim::kAxisPan), -1) << names_[i];
            EXPECT_EQ(heads_[i]->motionDirection(headsim::kAxisTilt), -1) << names_[i];
        }
    }
}

}  // namespace
}  // namespace velomuxctl_test
