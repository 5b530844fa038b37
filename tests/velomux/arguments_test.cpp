// Each export's own argument check: refused with 2 and nothing sent once a connection is open,
// but the missing connection is reported first.
#include <functional>

#include "link_fixture.h"

namespace velomux_test {
namespace {

struct ArgumentCase {
    const char* name;
    std::function<int32_t()> call;
};

uint8_t g_buffer[256];
int32_t g_value;

const ArgumentCase kRefused[] = {
    {"SetIrControl 5", [] { return PTZ_SetIrControl(5); }},
    {"SetUserHP 2", [] { return PTZ_SetUserHP(2); }},
    {"SetPanTiltSyncMode -1", [] { return PTZ_SetPanTiltSyncMode(-1); }},
    {"GetMotorSpeed both axes", [] { return PTZ_GetMotorSpeed(7, &g_value); }},
    {"GetMotorSpeed axis 1", [] { return PTZ_GetMotorSpeed(1, &g_value); }},
    {"SetPresetPos set 2", [] { return PTZ_SetPresetPos(3, 2); }},
    {"SetPresetPos preset 0", [] { return PTZ_SetPresetPos(0, 1); }},
    {"SetPresetPos preset 17", [] { return PTZ_SetPresetPos(17, 0); }},
    {"MovePresetPos 0", [] { return PTZ_MovePresetPos(0); }},
    {"MovePresetPos 17", [] { return PTZ_MovePresetPos(17); }},
    {"ExecAutoPan mode 1", [] { return PTZ_ExecAutoPan(1, 0, 0); }},
    {"EepRead 249 bytes", [] { return PTZ_EepRead(0x7000, 249, g_buffer); }},
    {"EepRead negative length", [] { return PTZ_EepRead(0x7000, -1, g_buffer); }},
    {"EepRead into nothing", [] { return PTZ_EepRead(0x7000, 4, nullptr); }},
    {"EepWrite 247 bytes", [] { return PTZ_EepWrite(0x7000, 247, g_buffer); }},
    {"EepWrite negative length", [] { return PTZ_EepWrite(0x7000, -5, g_buffer); }},
    {"EepWrite from nothing", [] { return PTZ_EepWrite(0x7000, 8, nullptr); }},
    {"GetMotorSpeed into nothing", [] { return PTZ_GetMotorSpeed(4, nullptr); }},
    {"GetMotorPos into nothing", [] { return PTZ_GetMotorPos(4, nullptr); }},
    {"GetPTPos into nothing", [] { return PTZ_GetPTPos(&g_value, nullptr); }},
    {"GetSystemInfo into nothing", [] { return PTZ_GetSystemInfo(nullptr); }},
    {"GetSystemSettingInfo into nothing", [] { return PTZ_GetSystemSettingInfo(nullptr); }},
    {"GetPTZStatus into nothing", [] { return PTZ_GetPTZStatus(nullptr); }},
    {"GetAutoReturn into nothing", [] { return PTZ_GetAutoReturn(nullptr); }},
    {"GetPanTiltSyncMode into nothing", [] { return PTZ_GetPanTiltSyncMode(nullptr); }},
};

const ArgumentCase kAcceptedEdges[] = {
    {"MovePresetPos 1", [] { return PTZ_MovePresetPos(1); }},
    {"MovePresetPos 16", [] { return PTZ_MovePresetPos(16); }},
    {"SetPresetPos 16 clear", [] { return PTZ_SetPresetPos(16, 0); }},
    {"SetIrControl 1", [] { return PTZ_SetIrControl(1); }},
    {"ExecAutoPan mode 0", [] { return PTZ_ExecAutoPan(0, 9, 9); }},
    {"GetMotorSpeed tilt", [] { return PTZ_GetMotorSpeed(0, &g_value); }},
    {"EepRead 0 bytes into nothing", [] { return PTZ_EepRead(0x7000, 0, nullptr); }},
};

TEST(Arguments, ConnectionIsTestedBeforeArguments) {
    HeadLink link;
    for (const ArgumentCase& c : kRefused) {
        EXPECT_EQ(c.call(), 1) << c.name;
    }
}

TEST_P(LinkTest, RefusedArgumentsSendNothingAndKeepTheErrorState) {
    head().injectFault({headsim::FaultKind::BadStatus});
    ASSERT_EQ(PTZ_StopMotor(4), 1);
    const LastError before = ReadLastError();
    head().clearRequests();

    for (const ArgumentCase& c : kRefused) {
        EXPECT_EQ(c.call(), 2) << c.name;
    }
    EXPECT_TRUE(head().requests().empty());
    EXPECT_EQ(ReadLastError(), before);

    for (const ArgumentCase& c : kAcceptedEdges) {
        EXPECT_EQ(c.call(), 0) << c.name;
    }
    EXPECT_EQ(head().requests().size(), std::size(kAcceptedEdges));
}

}  // namespace
}  // namespace velomux_test
