// The request frames the library puts on the line, byte for byte, and how it decodes answers.
#include <cstring>
#include <functional>

#include "link_fixture.h"

namespace velomux_test {
namespace {

using headsim::Bytes;

struct FrameCase {
    const char* name;
    std::function<int32_t()> call;
    Bytes frame;
};

const uint8_t kOneByte[] = {0x05};

const FrameCase kFrames[] = {
    {"MoveUserHP", [] { return PTZ_MoveUserHP(); },
     Hex({0x02, 0x80, 0x00, 0x8F, 0x00, 0x03, 0x0E})},
    {"GetSystemInfo",
     [] {
         PtzSystemInfo info;
         return PTZ_GetSystemInfo(&info);
     },
     Hex({0x02, 0x80, 0x00, 0x00, 0x00, 0x03, 0x81})},
    {"ActMotorPanRight", [] { return PTZ_ActMotor(4, 1); },
     Hex({0x02, 0x80, 0x00, 0x83, 0x02, 0x04, 0x01, 0x03, 0x05})},
    {"ActMotorUpRight", [] { return PTZ_ActMotor(7, 0x11); },
     Hex({0x02, 0x80, 0x00, 0x83, 0x02, 0x07, 0x11, 0x03, 0x16})},
    {"EepReadPresetLabels",
     [] {
         uint8_t labels[136];
         return PTZ_EepRead(0x7000, 136, labels);
     },
     Hex({0x02, 0x80, 0x00, 0xF4, 0x03, 0x70, 0x00, 0x88, 0x03, 0x8E})},
    {"EepReadAutoPilot",
     [] {
         uint8_t table[48];
         return PTZ_EepRead(0x7FB4, 48, table);
     },
     Hex({0x02, 0x80, 0x00, 0xF4, 0x03, 0x7F, 0xB4, 0x30, 0x03, 0x8D})},
    {"EepWriteUnitId", [] { return PTZ_EepWrite(0x7FED, 1, kOneByte); },
     Hex({0x02, 0x80, 0x00, 0xF5, 0x04, 0x7F, 0xED, 0x01, 0x05, 0x03, 0xE6})},
    {"EepBurn", [] { return PTZ_EepBurn(); }, Hex({0x02, 0x80, 0x00, 0xF6, 0x00, 0x03, 0x77})},
    {"EepWriteNothing", [] { return PTZ_EepWrite(0x7000, 0, nullptr); },
     Hex({0x02, 0x80, 0x00, 0xF5, 0x03, 0x70, 0x00, 0x00, 0x03, 0x07})},
    {"EepAddressKeepsLow16Bits",
     [] {
         uint8_t b;
         return PTZ_EepRead(0x37FED, 1, &b);
     },
     Hex({0x02, 0x80, 0x00, 0xF4, 0x03, 0x7F, 0xED, 0x01, 0x03, 0xE5})},
    {"SetMotorPos", [] { return PTZ_SetMotorPos(4, 0xAB, 0x1234); },
     Hex({0x02, 0x80, 0x00, 0x81, 0x06, 0x04, 0xAB, 0x00, 0x00, 0x12, 0x34, 0x03, 0x8F})},
    {"ExecAutoPanDropsExtraArguments", [] { return PTZ_ExecAutoPan(2, 5, 6); },
     Hex({0x02, 0x80, 0x00, 0x97, 0x09, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0x03, 0x1D})},
    {"SpeedLevelSentAsLowByte", [] { return PTZ_SetMotorSpeed(4, 0x104); },
     Hex({0x02, 0x80, 0x00, 0x86, 0x02, 0x04, 0x04, 0x03, 0x05})},
    {"SetMotorSpeedBothAxes", [] { return PTZ_SetMotorSpeed(7, 2); },
     Hex({0x02, 0x80, 0x00, 0x86, 0x02, 0x07, 0x02, 0x03, 0x00})},
    {"SetPTPos", [] { return PTZ_SetPTPos(1, -2, 0x01020304); },
     Hex({0x02, 0x80, 0x00, 0x8C, 0x09, 0x01, 0xFF, 0xFF, 0xFF, 0xFE, 0x01, 0x02, 0x03, 0x04, 0x03,
          0x00})},
};

TEST_P(LinkTest, SendsExactRequestFrames) {
    for (const FrameCase& c : kFrames) {
        head().clearRequests();
        EXPECT_EQ(c.call(), 0) << c.name;
        const auto requests = head().requests();
        ASSERT_EQ(requests.size(), 1u) << c.name;
        EXPECT_EQ(requests[0], c.frame) << c.name;
    }
}

TEST_P(LinkTest, DecodesResponseData) {
    head().setMotorPosition(4, -2);
    int32_t position = 0;
    ASSERT_EQ(PTZ_GetMotorPos(4, &position), 0);
    EXPECT_EQ(position, -2);

    head().setStatusBytes(Hex({0x00, 0x01, 0x00, 0xFF}));
    PtzStatusFlags flags{};
    ASSERT_EQ(PTZ_GetPTZStatus(&flags), 0);
    EXPECT_EQ(flags.flag[0], 1);
    EXPECT_EQ(flags.flag[1], 0);
    EXPECT_EQ(flags.flag[2], 1);
    EXPECT_EQ(flags.flag[3], 0);

    head().setSettingBytes(Hex({0x07, 0x02, 0xFF, 0x80}));
    PtzSystemSettingInfo setting{};
    ASSERT_EQ(PTZ_GetSystemSettingInfo(&setting), 0);
    EXPECT_EQ(setting.settingByte0, 7);
    EXPECT_EQ(setting.irControl, 2);
    EXPECT_EQ(setting.settingByte2, 255);
    EXPECT_EQ(setting.settingByte3, 128);

    head().setSpeedLevel(4, 0xFE);
    int32_t level = 0;
    ASSERT_EQ(PTZ_GetMotorSpeed(4, &level), 0);
    EXPECT_EQ(level, 254);

    head().setMotorPosition(4, 0x7FFFFFFF);
    head().setMotorPosition(0, static_cast<int32_t>(0x80000000u));
    int32_t first = 0;
    int32_t second = 0;
    ASSERT_EQ(PTZ_GetPTPos(&first, &second), 0);
    EXPECT_EQ(first, 0x7FFFFFFF);
    EXPECT_EQ(second, INT32_MIN);

    head().setSyncMode(1);
    int32_t mode = 0;
    ASSERT_EQ(PTZ_GetPanTiltSyncMode(&mode), 0);
    EXPECT_EQ(mode, 1);
}

TEST_P(LinkTest, VersionTextsStayTerminatedAndRestIsZero) {
    head().setVersions("ABCDEFGHIJKLM", "pan", "0123456789012");
    PtzSystemInfo info;
    std::memset(&info, 0x5A, sizeof info);
    ASSERT_EQ(PTZ_GetSystemInfo(&info), 0);
    EXPECT_STREQ(info.mainVersion, "ABCDEFGHIJKLM");
    EXPECT_STREQ(info.panVersion, "pan");
    EXPECT_STREQ(info.tiltVersion, "0123456789012");
    for (char c : info.reserved) {
        EXPECT_EQ(c, 0);
    }
}

TEST_P(LinkTest, ParameterMemoryRoundTripAtTheLengthLimits) {
    Bytes pattern(246);
    for (size_t i = 0; i < pattern.size(); ++i) {
        pattern[i] = static_cast<uint8_t>(i * 7 + 1);
    }
    ASSERT_EQ(PTZ_EepWrite(0x1000, 246, pattern.data()), 0);
    EXPECT_EQ(head().memory(0x1000, 246), pattern);

    Bytes largest(248, 0);
    head().setMemory(0x2000, Bytes(248, 0xC3));
    ASSERT_EQ(PTZ_EepRead(0x2000, 248, largest.data()), 0);
    EXPECT_EQ(largest, Bytes(248, 0xC3));

    ASSERT_EQ(PTZ_EepBurn(), 0);
    EXPECT_EQ(head().commitCount(), 1);
    EXPECT_EQ(head().committedMemory(0x1000, 246), pattern);
}

INSTANTIATE_TEST_SUITE_P(BothLines, LinkTest, ::testing::Values(Line::Serial, Line::Lan), LineName);

}  // namespace
}  // namespace velomux_test
