// How the serial exchange reads a response that does not arrive whole, on the in-memory line so
// that each silence and hang-up falls exactly where the test puts it.
#include "link_fixture.h"

namespace velomux_test {
namespace {

using headsim::Bytes;
using velomux::testing::OpenReplayLine;
using velomux::testing::ReplayFraming;

// The head's whole answer to PTZ_GetMotorSpeed, acceptance byte first.
Bytes SpeedAnswer(uint8_t level) {
    Bytes frame{0x02, 0x40, 0x00, 0x85, 0x00, 0x00, level, 0x00};
    uint8_t sum = 0;
    for (uint8_t b : frame) {
        sum = static_cast<uint8_t>(sum ^ b);
    }
    frame.push_back(sum);
    return frame;
}

class SerialExchange : public ::testing::Test {
  protected:
    void TearDown() override { PTZ_DevClose(); }
};

TEST_F(SerialExchange, ReadAfterATimeOutStartsFromScratch) {
    // The acceptance byte comes with the start of an answer that then stops; the whole response
    // follows in the next read and must be taken alone, not behind the stale start.
    const Bytes stale = SpeedAnswer(5);
    const Bytes whole = SpeedAnswer(3);
    ASSERT_EQ(OpenReplayLine(
                  ReplayFraming::Serial,
                  {Bytes(stale.begin(), stale.begin() + 4), Bytes(whole.begin() + 1, whole.end())},
                  false),
              0);
    int32_t level = 0;
    EXPECT_EQ(PTZ_GetMotorSpeed(PTZ_AXIS_PAN, &level), 0);
    EXPECT_EQ(level, 3);
}

TEST_F(SerialExchange, HangUpInsideTheResponseFailsAtOnce) {
    const Bytes answer = SpeedAnswer(3);
    ASSERT_EQ(
        OpenReplayLine(ReplayFraming::Serial, {Bytes(answer.begin(), answer.begin() + 4)}, true),
        0);
    int32_t level = 42;
    EXPECT_EQ(PTZ_GetMotorSpeed(PTZ_AXIS_PAN, &level), 1);
    EXPECT_EQ(ReadLastError(), (LastError{1, 1002})) << "a hang-up is not read on until time-out";
    EXPECT_EQ(level, 42);
}

}  // namespace
}  // namespace velomux_test
