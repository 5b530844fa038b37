// The simulated head's motion on the real clock, through the library on both lines: the
// position a timed run ends at lies within what the run's time, measured around the two
// commands, allows at the speed level's rate.
#include <chrono>
#include <thread>

#include "link_fixture.h"

namespace velomux_test {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

class Motion : public LinkTest {};

TEST_P(Motion, ATimedRunEndsWhereItsTimeAndRateTakeIt) {
    ASSERT_EQ(PTZ_SetMotorSpeed(PTZ_AXIS_PAN, 2), 0);
    const double countsPerSecond = 4.0 * 204000 / 360;  // level 2: 4° a second

    const Clock::time_point startSent = Clock::now();
    ASSERT_EQ(PTZ_ActMotor(PTZ_AXIS_PAN, 1), 0);
    const Clock::time_point startAnswered = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const Clock::time_point stopSent = Clock::now();
    ASSERT_EQ(PTZ_StopMotor(PTZ_AXIS_PAN), 0);
    const Clock::time_point stopAnswered = Clock::now();

    int32_t position = 0;
    ASSERT_EQ(PTZ_GetMotorPos(PTZ_AXIS_PAN, &position), 0);
    // The head started somewhere between sending and the answer, and stopped likewise; one
    // count more either way for whole counts.
    EXPECT_GE(position, Seconds(stopSent - startAnswered) * countsPerSecond - 1);
    EXPECT_LE(position, Seconds(stopAnswered - startSent) * countsPerSecond + 1);

    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    int32_t later = 0;
    ASSERT_EQ(PTZ_GetMotorPos(PTZ_AXIS_PAN, &later), 0);
    EXPECT_EQ(later, position) << "a stopped axis holds its position";
}

INSTANTIATE_TEST_SUITE_P(BothLines, Motion, ::testing::Values(Line::Serial, Line::Lan), LineName);

}  // namespace
}  // namespace velomux_test
