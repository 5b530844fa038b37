// The request frames the library puts on the line, byte for byte, and how it decodes answers.
#include <cstring>
#include <functional>

#include "link_fixture.h"

namespace velomux_test {
namespace {

using headsim::Bytes;

// Checks both directions of the exchange with a simulated head: request frames are compared byte
// for byte, and answer bytes with the values the library hands back. The table kFrames drives two
// tests, one expecting a single matching frame from each call, the other expecting a null head to
// refuse the same calls. Cases take a LinkCalls, so one table serves the exports and the head
// handles, on the serial line and on TCP. The decoding tests plant values in the head first, then
// read them through the library.
struct FrameCase {
    const char* name;
    std::function<int32_t(LinkCalls&)> call;
    Bytes frame;
};

// At namespace scope so that the lambda of EepWriteUnitId can point at it without a capture.
const uint8_t kOneByte[] = {0x05};

// A frame is 0x02 0x80 0x00, the command, the count of data bytes, the data, 0x03, then the XOR of
// everything before it. For MoveUserHP, 0x02 ^ 0x80 ^ 0x00 ^ 0x8F ^ 0x00 ^ 0x03 = 0x0E. Wider
// numbers go high byte first, so position 0x1234 is sent as 00 00 12 34. A new row needs a call
// that succeeds with one frame and gives 2 on a null head.
const FrameCase kFrames[] = {
    {"MoveUserHP", [](LinkCalls& link) { return link.MoveUserHP(); },
     Hex({0x02, 0x80, 0x00, 0x8F, 0x00, 0x03, 0x0E})},
    {"GetSystemInfo",
     [](LinkCalls& link) {
         PtzSystemInfo info;
         return link.GetSystemInfo(&info);
     },
     Hex({0x02, 0x80, 0x00, 0x00, 0x00, 0x03, 0x81})},
    {"ActMotorPanRight", [](LinkCalls& link) { return link.ActMotor(4, 1); },
     Hex({0x02, 0x80, 0x00, 0x83, 0x02, 0x04, 0x01, 0x03, 0x05})},
    {"ActMotorUpRight", [](LinkCalls& link) { return link.ActMotor(7, 0x11); },
     Hex({0x02, 0x80, 0x00, 0x83, 0x02, 0x07, 0x11, 0x03, 0x16})},
    {"EepReadPresetLabels",
     [](LinkCalls& link) {
         // The length travels as one byte, 136 as 0x88, and the buffer must have room for that
         // many.
         uint8_t labels[136];
         return link.EepRead(0x7000, 136, labels);
     },
     Hex({0x02, 0x80, 0x00, 0xF4, 0x03, 0x70, 0x00, 0x88, 0x03, 0x8E})},
    {"EepReadAutoPilot",
     [](LinkCalls& link) {
         uint8_t table[48];
         return link.EepRead(0x7FB4, 48, table);
     },
     Hex({0x02, 0x80, 0x00, 0xF4, 0x03, 0x7F, 0xB4, 0x30, 0x03, 0x8D})},
    {"EepWriteUnitId", [](LinkCalls& link) { return link.EepWrite(0x7FED, 1, kOneByte); },
     Hex({0x02, 0x80, 0x00, 0xF5, 0x04, 0x7F, 0xED, 0x01, 0x05, 0x03, 0xE6})},
    {"EepBurn", [](LinkCalls& link) { return link.EepBurn(); },
     Hex({0x02, 0x80, 0x00, 0xF6, 0x00, 0x03, 0x77})},
    {"EepWriteNothing", [](LinkCalls& link) { return link.EepWrite(0x7000, 0, nullptr); },
     Hex({0x02, 0x80, 0x00, 0xF5, 0x03, 0x70, 0x00, 0x00, 0x03, 0x07})},
    {"EepAddressKeepsLow16Bits",
     [](LinkCalls& link) {
         // Two bytes carry the address, so the leading 3 of 0x37FED is lost and 0x7F 0xED goes
         // out.
         uint8_t b;
         return link.EepRead(0x37FED, 1, &b);
     },
     Hex({0x02, 0x80, 0x00, 0xF4, 0x03, 0x7F, 0xED, 0x01, 0x03, 0xE5})},
    {"SetMotorPos", [](LinkCalls& link) { return link.SetMotorPos(4, 0xAB, 0x1234); },
     Hex({0x02, 0x80, 0x00, 0x81, 0x06, 0x04, 0xAB, 0x00, 0x00, 0x12, 0x34, 0x03, 0x8F})},
    {"ExecAutoPanDropsExtraArguments", [](LinkCalls& link) { return link.ExecAutoPan(2, 5, 6); },
     Hex({0x02, 0x80, 0x00, 0x97, 0x09, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0x03, 0x1D})},
    {"SpeedLevelSentAsLowByte", [](LinkCalls& link) { return link.SetMotorSpeed(4, 0x104); },
     Hex({0x02, 0x80, 0x00, 0x86, 0x02, 0x04, 0x04, 0x03, 0x05})},
    {"SetMotorSpeedBothAxes", [](LinkCalls& link) { return link.SetMotorSpeed(7, 2); },
     Hex({0x02, 0x80, 0x00, 0x86, 0x02, 0x07, 0x02, 0x03, 0x00})},
    {"SetPTPos", [](LinkCalls& link) { return link.SetPTPos(1, -2, 0x01020304); },
     Hex({0x02, 0x80, 0x00, 0x8C, 0x09, 0x01, 0xFF, 0xFF, 0xFF, 0xFE, 0x01, 0x02, 0x03, 0x04, 0x03,
          0x00})},
};

TEST_P(ApiLinkTest, SendsExactRequestFrames) {
    for (const FrameCase& c : kFrames) {
        // Without this the frames of earlier cases would add up and the count of one would fail
        // from the second case on.
        head().clearRequests();
        EXPECT_EQ(c.call(calls()), 0) << c.name;
        const auto requests = head().requests();
        // Asserted, not expected: requests[0] must not be read when nothing arrived.
        ASSERT_EQ(requests.size(), 1u) << c.name;
        EXPECT_EQ(requests[0], c.frame) << c.name;
    }
}

TEST_P(ApiLinkTest, DecodesResponseData) {
    head().setMotorPosition(4, -2);
    int32_t position = 0;
    ASSERT_EQ(calls().GetMotorPos(4, &position), 0);
    EXPECT_EQ(position, -2);

    // The flags are inverted: a zero byte reads as 1 and a nonzero byte as 0, whether it is 0x01
    // or 0xFF.
    head().setStatusBytes(Hex({0x00, 0x01, 0x00, 0xFF}));
    PtzStatusFlags flags{};
    ASSERT_EQ(calls().GetPTZStatus(&flags), 0);
    EXPECT_EQ(flags.flag[0], 1);
    EXPECT_EQ(flags.flag[1], 0);
    EXPECT_EQ(flags.flag[2], 1);
    EXPECT_EQ(flags.flag[3], 0);

    // Values of 0x80 and above show that the bytes widen unsigned: 0xFF gives 255, not -1.
    head().setSettingBytes(Hex({0x07, 0x02, 0xFF, 0x80}));
    PtzSystemSettingInfo setting{};
    ASSERT_EQ(calls().GetSystemSettingInfo(&setting), 0);
    EXPECT_EQ(setting.settingByte0, 7);
    EXPECT_EQ(setting.irControl, 2);
    EXPECT_EQ(setting.settingByte2, 255);
    EXPECT_EQ(setting.settingByte3, 128);

    head().setSpeedLevel(4, 0xFE);
    int32_t level = 0;
    ASSERT_EQ(calls().GetMotorSpeed(4, &level), 0);
    EXPECT_EQ(level, 254);

    // The two ends of the 32-bit range, one on each axis. Axis 4 must come back first and axis 0
    // second, so swapped outputs fail too.
    head().setMotorPosition(4, 0x7FFFFFFF);
    head().setMotorPosition(0, static_cast<int32_t>(0x80000000u));
    int32_t first = 0;
    int32_t second = 0;
    ASSERT_EQ(calls().GetPTPos(&first, &second), 0);
    EXPECT_EQ(first, 0x7FFFFFFF);
    EXPECT_EQ(second, INT32_MIN);

    head().setSyncMode(1);
    int32_t mode = 0;
    ASSERT_EQ(calls().GetPanTiltSyncMode(&mode), 0);
    EXPECT_EQ(mode, 1);
}

TEST_P(ApiLinkTest, VersionTextsStayTerminatedAndRestIsZero) {
    head().setVersions("ABCDEFGHIJKLM", "pan", "0123456789012");
    PtzSystemInfo info;
    // Filled with a nonzero byte so that the terminators and the zeros in reserved can only come
    // from the call.
    std::memset(&info, 0x5A, sizeof info);
    ASSERT_EQ(calls().GetSystemInfo(&info), 0);
    EXPECT_STREQ(info.mainVersion, "ABCDEFGHIJKLM");
    EXPECT_STREQ(info.panVersion, "pan");
    EXPECT_STREQ(info.tiltVersion, "0123456789012");
    for (char c : info.reserved) {
        EXPECT_EQ(c, 0);
    }
}

TEST_P(ApiLinkTest, ParameterMemoryRoundTripAtTheLengthLimits) {
    Bytes pattern(246);
    for (size_t i = 0; i < pattern.size(); ++i) {
        // The step of 7 is odd, so no value repeats within 256 positions and a shifted or swapped
        // byte shows.
        pattern[i] = static_cast<uint8_t>(i * 7 + 1);
    }
    // The write's data count includes two address bytes and a length byte: 246 + 3 = 249, which
    // with the 7 framing bytes makes a frame of 256.
    ASSERT_EQ(calls().EepWrite(0x1000, 246, pattern.data()), 0);
    EXPECT_EQ(head().memory(0x1000, 246), pattern);

    Bytes largest(248, 0);
    head().setMemory(0x2000, Bytes(248, 0xC3));
    ASSERT_EQ(calls().EepRead(0x2000, 248, largest.data()), 0);
    EXPECT_EQ(largest, Bytes(248, 0xC3));

    ASSERT_EQ(calls().EepBurn(), 0);
    EXPECT_EQ(head().commitCount(), 1);
    EXPECT_EQ(head().committedMemory(0x1000, 246), pattern);
}

// Every call through a null head is refused before anything is sent, the open head beside it
// untouched.
TEST(NullHead, EveryCallIsRefusedAndNothingIsSent) {
    // Opened through the exports, so a null handle that fell back to the default head would reach
    // a live line and be noticed.
    HeadLink link;
    ASSERT_EQ(link.Open(Line::Serial), 0);
    HandleCalls none(nullptr);
    for (const FrameCase& c : kFrames) {
        EXPECT_EQ(c.call(none), 2) << c.name;
    }
    EXPECT_EQ(none.DevOpen(kComPort), 2);
    EXPECT_EQ(none.LanOpen("127.0.0.1", PTZ_LAN_PORT), 2);
    EXPECT_EQ(none.DevClose(), 2);
    int32_t errorClass = -1;
    int32_t errorCode = -1;
    EXPECT_EQ(none.GetLastError(&errorClass, &errorCode), 2);
    EXPECT_EQ(errorClass, -1);
    // Nothing was cleared after Open, so this also requires that opening sends no request.
    EXPECT_TRUE(link.head.requests().empty());
    velomux_head_free(nullptr);
    EXPECT_EQ(PTZ_MoveUserHP(), 0) << "the default head is still open";
}

INSTANTIATE_TEST_SUITE_P(BothLinesBothApis, ApiLinkTest, EveryLineAndApi(), LineAndApiName);
// The LinkTest cases stand in faults_test.cpp and take their two lines from here.
INSTANTIATE_TEST_SUITE_P(BothLines, LinkTest, ::testing::Values(Line::Serial, Line::Lan), LineName);

}  // namespace
}  // namespace velomux_test
