// Motion over time: the head's positions follow the rate table and the travel limits while the
// test steps the head's clock, so every expected position is exact and no test waits.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include "head.h"
#include "raw_line.h"

namespace headsim_test {
namespace {

using headsim::Head;
using headsim::MotionClock;

constexpr int kPan = 4;
constexpr int kTilt = 0;
constexpr double kPanPerDegree = 204000.0 / 360.0;
constexpr double kTiltPerDegree = 90.0;

class Motion : public ::testing::Test {
  protected:
    void SetUp() override {
        head.setTimeSource([this] {
            return MotionClock::time_point(std::chrono::nanoseconds(nanoseconds_.load()));
        });
    }

    void Advance(double seconds) { nanoseconds_ += std::llround(seconds * 1e9); }
    void Send(uint8_t code, const Bytes& payload = {}) {
        ASSERT_EQ(head.respond(Request(code, payload))[4], 0) << "status of " << int(code);
    }
    // The status bytes as PTZ_GetPTZStatus reads them: 1 where a byte is 0.
    std::array<int, 4> Flags() {
        const Bytes r = head.respond(Request(0x8B));
        return {r[6] == 0, r[7] == 0, r[8] == 0, r[9] == 0};
    }

    Head head;

  private:
    std::atomic<int64_t> nanoseconds_{1'000'000'000};
};

TEST_F(Motion, ARunOfAStatedTimeEndsWhereItsSpeedLevelTakesIt) {
    const struct {
        const char* name;
        int axis;       // ActMotor axis code
        int direction;  // ActMotor direction value
        int panLevel;
        int tiltLevel;
        double seconds;
        double panDegrees;  // expected change
        double tiltDegrees;
    } cases[] = {
        {"pan right, level 1", 4, 1, 1, 1, 2.5, 5, 0},
        {"pan left, level 4", 4, 0, 4, 1, 1.0, -64, 0},
        {"pan right, level 3", 4, 1, 3, 1, 0.25, 8, 0},
        {"tilt up, level 3", 0, 1, 1, 3, 0.5, 0, 2},
        {"tilt down, level 2", 0, 0, 4, 2, 2.0, 0, -4},
        {"up-right, levels 2 and 1", 7, 0x11, 2, 1, 1.0, 4, 1},
        {"down-left, level 4 both", 7, 0x00, 4, 4, 0.2, -12.8, -2.6},
        {"levels beyond 4 run at 4", 7, 0x11, 200, 9, 0.5, 32, 6.5},
        {"level 0 runs at 1", 4, 1, 0, 0, 1.0, 2, 0},
    };
    for (const auto& c : cases) {
        head.setMotorPosition(7, 0);
        Send(0x86, {kPan, static_cast<uint8_t>(c.panLevel)});
        Send(0x86, {kTilt, static_cast<uint8_t>(c.tiltLevel)});
        Send(0x83, {static_cast<uint8_t>(c.axis), static_cast<uint8_t>(c.direction)});
        Advance(c.seconds);
        Send(0x84, {7});
        Advance(3);  // stopped: nothing changes any more
        // One count is the step of a whole-count position.
        EXPECT_NEAR(head.motorPosition(kPan), c.panDegrees * kPanPerDegree, 1) << c.name;
        EXPECT_NEAR(head.motorPosition(kTilt), c.tiltDegrees * kTiltPerDegree, 1) << c.name;
    }
}

TEST_F(Motion, PositionsChangeWhileTheAxisRunsAndGetMotorPosReportsThem) {
    Send(0x86, {kPan, 2});  // 4° a second
    Send(0x83, {kPan, 1});
    EXPECT_EQ(head.respond(Request(0x82, {kPan})), Response(0x82, 0, {0, 0, 0, 0}))
        << "the command answers at once, before the head has moved";
    int32_t last = 0;
    for (int step = 1; step <= 4; ++step) {
        Advance(0.5);
        const Bytes r = head.respond(Request(0x98));
        const int32_t pan = (r[6] << 24) | (r[7] << 16) | (r[8] << 8) | r[9];
        EXPECT_NEAR(pan, step * 2 * kPanPerDegree, 1) << "after " << step * 0.5 << " s";
        EXPECT_GT(pan, last);
        last = pan;
    }
    EXPECT_EQ(Flags()[0], 0) << "moving";
    EXPECT_EQ(head.motionDirection(kPan), 1);
}

TEST_F(Motion, RunsStopAtTheTravelLimitsAndMayRunBack) {
    Send(0x86, {7, 4});
    Send(0x83, {7, 0x11});  // up and right
    Advance(60);
    EXPECT_EQ(head.motorPosition(kPan), 96333);
    EXPECT_EQ(head.motorPosition(kTilt), 7920);
    EXPECT_EQ(head.motionDirection(kPan), -1) << "an axis at its limit stands";
    EXPECT_EQ(head.motionDirection(kTilt), -1);
    EXPECT_EQ(Flags(), (std::array<int, 4>{1, 0, 1, 1})) << "standing, at a limit";

    Send(0x83, {7, 0x11});  // further out: nothing moves
    Advance(5);
    EXPECT_EQ(head.motorPosition(kPan), 96333);
    EXPECT_EQ(head.motorPosition(kTilt), 7920);

    Send(0x83, {7, 0x00});  // back down and left, through 0 to the other limits
    Advance(0.5);
    EXPECT_NEAR(head.motorPosition(kPan), 96333 - 32 * kPanPerDegree, 1);
    EXPECT_EQ(Flags()[1], 1) << "off the limit";
    Advance(60);
    EXPECT_EQ(head.motorPosition(kPan), -96333);
    EXPECT_EQ(head.motorPosition(kTilt), -450);

    // Set beyond a limit, an axis stays there and can only run back.
    head.setMotorPosition(kPan, 200000);
    Send(0x83, {kPan, 1});
    Advance(1);
    EXPECT_EQ(head.motorPosition(kPan), 200000);
    Send(0x83, {kPan, 0});
    Advance(1);
    EXPECT_NEAR(head.motorPosition(kPan), 200000 - 64 * kPanPerDegree, 1);
}

TEST_F(Motion, AStopMidMoveHoldsThePositionAndOtherCommandsEndTheRun) {
    Send(0x86, {kPan, 3});
    Send(0x83, {kPan, 0});
    Advance(1.5);
    Send(0x84, {kPan});
    const int32_t held = head.motorPosition(kPan);
    EXPECT_NEAR(held, -48 * kPanPerDegree, 1);
    Advance(10);
    EXPECT_EQ(head.motorPosition(kPan), held);
    EXPECT_EQ(Flags()[0], 1) << "standing";

    // Stopping tilt leaves a pan run going.
    Send(0x83, {kPan, 1});
    Send(0x84, {kTilt});
    Advance(1);
    EXPECT_NEAR(head.motorPosition(kPan), held + 32 * kPanPerDegree, 1);
    // Setting the position counter ends the run; so does initialising.
    Send(0x81, {kPan, 0, 0, 0, 0x12, 0x34});
    Advance(1);
    EXPECT_EQ(head.motorPosition(kPan), 0x1234);
    Send(0x83, {kPan, 1});
    Send(0x19);
    Advance(1);
    EXPECT_EQ(head.motorPosition(kPan), 0);
    EXPECT_EQ(head.motionDirection(kPan), -1);
}

TEST_F(Motion, PresetAndHomeMovesTravelThereAtLevelFour) {
    head.setMotorPosition(kPan, 18000);     // 31.8°: under 0.5 s at 64°/s
    head.setMotorPosition(kTilt, 13 * 90);  // 13°: 1 s at 13°/s
    Send(0x91, {3, 1});
    head.setMotorPosition(7, 0);
    Send(0x8E, {1});     // home at 0, 0
    Send(0x86, {7, 1});  // the speed level does not slow a preset move

    Send(0x92, {3});
    EXPECT_EQ(head.motorPosition(kPan), 0) << "the command answers before the head moves";
    EXPECT_EQ(Flags(), (std::array<int, 4>{0, 1, 1, 0})) << "moving, towards a preset";
    EXPECT_EQ(head.snapshot().reached, 0);
    Advance(0.5);
    EXPECT_EQ(head.motorPosition(kPan), 18000) << "pan has arrived";
    EXPECT_NEAR(head.motorPosition(kTilt), 6.5 * 90, 1) << "tilt is half-way at 13°/s";
    EXPECT_EQ(head.snapshot().reached, 0) << "not yet: tilt is still on its way";
    Advance(0.6);
    EXPECT_EQ(head.motorPosition(kTilt), 13 * 90);
    EXPECT_EQ(Flags(), (std::array<int, 4>{1, 1, 1, 1}));
    EXPECT_EQ(head.snapshot().reached, 3);

    Send(0x8F);
    Advance(0.5);
    EXPECT_NEAR(head.motorPosition(kTilt), 6.5 * 90, 1);
    Advance(0.6);
    EXPECT_EQ(head.motorPosition(kPan), 0);
    EXPECT_EQ(head.motorPosition(kTilt), 0);
    EXPECT_EQ(head.snapshot().reached, Head::kReachedHome);

    // A preset move cut short by a stop reaches nothing.
    Send(0x92, {3});
    Advance(0.2);
    Send(0x84, {kTilt});
    Advance(2);
    EXPECT_EQ(head.snapshot().reached, Head::kReachedHome);
    // A preset that is not stored moves nothing.
    Send(0x92, {9});
    Advance(1);
    EXPECT_EQ(head.motorPosition(kPan), 18000);
}

TEST_F(Motion, WithSyncModeBothAxesArriveTogether) {
    head.setMotorPosition(kPan, 18000);
    head.setMotorPosition(kTilt, 13 * 90);
    Send(0x91, {1, 1});
    head.setMotorPosition(7, 0);
    Send(0x9A, {1});
    Send(0x92, {1});
    Advance(0.5);  // tilt needs 1 s at 13°/s; pan slows to take as long
    EXPECT_NEAR(head.motorPosition(kPan), 9000, 1);
    EXPECT_NEAR(head.motorPosition(kTilt), 6.5 * 90, 1);
    Advance(0.499);
    EXPECT_TRUE(head.moving(kPan));
    EXPECT_TRUE(head.moving(kTilt));
    Advance(0.002);
    EXPECT_EQ(head.motorPosition(kPan), 18000);
    EXPECT_EQ(head.motorPosition(kTilt), 13 * 90);
    EXPECT_EQ(head.snapshot().reached, 1);
}

TEST_F(Motion, HomeSearchTravelsToZeroAndTheStatusSaysSoMeanwhile) {
    head.setMotorPosition(kPan, -36000);  // under 1 s at 64°/s
    head.setMotorPosition(kTilt, 26 * 90);
    Send(0x80, {kPan});
    Send(0x80, {kTilt});
    EXPECT_EQ(Flags(), (std::array<int, 4>{0, 1, 0, 1})) << "home search under way";
    Advance(1);
    EXPECT_EQ(head.motorPosition(kPan), 0);
    EXPECT_NEAR(head.motorPosition(kTilt), 13 * 90, 1);
    EXPECT_EQ(Flags()[2], 0) << "tilt is still searching";
    Advance(1);
    EXPECT_EQ(head.motorPosition(kTilt), 0);
    EXPECT_EQ(Flags(), (std::array<int, 4>{1, 1, 1, 1}));
}

TEST_F(Motion, BitsATestSetStayBesideTheMotionBits) {
    head.setStatusBytes({0x00, 0x04, 0x00, 0xF0});
    Send(0x83, {kTilt, 1});
    EXPECT_EQ(head.respond(Request(0x8B)), Response(0x8B, 0, {0x02, 0x04, 0x00, 0xF0}));
}

}  // namespace
}  // namespace headsim_test
