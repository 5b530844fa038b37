// Each export's own argument check: refused with 2 and nothing sent once a connection is open,
// but the missing connection is reported first.
#include <functional>

#include "link_fixture.h"

namespace velomux_test {
namespace {

// The call receives its LinkCalls as an argument, so one table serves both the plain exports and
// the handle interface.
struct ArgumentCase {
    const char* name;
    std::function<int32_t(LinkCalls&)> call;
};

// Shared targets for the calls below. They are at namespace scope so that lambdas without captures
// can name them, and the buffer is larger than the longest length in either table, 249.
uint8_t g_buffer[256];
int32_t g_value;

// Each row breaks one rule and keeps the others, so a 2 can be traced to a single check. Lengths
// sit one past the limit: 249 for a read, 247 for a write. GetPTPos gets one good pointer and one
// null, which must be enough to refuse it.
const ArgumentCase kRefused[] = {
    {"SetIrControl 5", [](LinkCalls& link) { return link.SetIrControl(5); }},
    {"SetUserHP 2", [](LinkCalls& link) { return link.SetUserHP(2); }},
    {"SetPanTiltSyncMode -1", [](LinkCalls& link) { return link.SetPanTiltSyncMode(-1); }},
    {"GetMotorSpeed both axes", [](LinkCalls& link) { return link.GetMotorSpeed(7, &g_value); }},
    {"GetMotorSpeed axis 1", [](LinkCalls& link) { return link.GetMotorSpeed(1, &g_value); }},
    {"SetPresetPos set 2", [](LinkCalls& link) { return link.SetPresetPos(3, 2); }},
    {"SetPresetPos preset 0", [](LinkCalls& link) { return link.SetPresetPos(0, 1); }},
    {"SetPresetPos preset 17", [](LinkCalls& link) { return link.SetPresetPos(17, 0); }},
    {"MovePresetPos 0", [](LinkCalls& link) { return link.MovePresetPos(0); }},
    {"MovePresetPos 17", [](LinkCalls& link) { return link.MovePresetPos(17); }},
    {"ExecAutoPan mode 1", [](LinkCalls& link) { return link.ExecAutoPan(1, 0, 0); }},
    {"EepRead 249 bytes", [](LinkCalls& link) { return link.EepRead(0x7000, 249, g_buffer); }},
    {"EepRead negative length", [](LinkCalls& link) { return link.EepRead(0x7000, -1, g_buffer); }},
    {"EepRead into nothing", [](LinkCalls& link) { return link.EepRead(0x7000, 4, nullptr); }},
    {"EepWrite 247 bytes", [](LinkCalls& link) { return link.EepWrite(0x7000, 247, g_buffer); }},
    {"EepWrite negative length",
     [](LinkCalls& link) { return link.EepWrite(0x7000, -5, g_buffer); }},
    {"EepWrite from nothing", [](LinkCalls& link) { return link.EepWrite(0x7000, 8, nullptr); }},
    {"GetMotorSpeed into nothing", [](LinkCalls& link) { return link.GetMotorSpeed(4, nullptr); }},
    {"GetMotorPos into nothing", [](LinkCalls& link) { return link.GetMotorPos(4, nullptr); }},
    {"GetPTPos into nothing", [](LinkCalls& link) { return link.GetPTPos(&g_value, nullptr); }},
    {"GetSystemInfo into nothing", [](LinkCalls& link) { return link.GetSystemInfo(nullptr); }},
    {"GetSystemSettingInfo into nothing",
     [](LinkCalls& link) { return link.GetSystemSettingInfo(nullptr); }},
    {"GetPTZStatus into nothing", [](LinkCalls& link) { return link.GetPTZStatus(nullptr); }},
    {"GetAutoReturn into nothing", [](LinkCalls& link) { return link.GetAutoReturn(nullptr); }},
    {"GetPanTiltSyncMode into nothing",
     [](LinkCalls& link) { return link.GetPanTiltSyncMode(nullptr); }},
};

// The nearest values that must pass. With mode 0, ExecAutoPan takes 9 for its other two arguments,
// and a null buffer is fine as long as the length is 0.
const ArgumentCase kAcceptedEdges[] = {
    {"MovePresetPos 1", [](LinkCalls& link) { return link.MovePresetPos(1); }},
    {"MovePresetPos 16", [](LinkCalls& link) { return link.MovePresetPos(16); }},
    {"SetPresetPos 16 clear", [](LinkCalls& link) { return link.SetPresetPos(16, 0); }},
    {"SetIrControl 1", [](LinkCalls& link) { return link.SetIrControl(1); }},
    {"ExecAutoPan mode 0", [](LinkCalls& link) { return link.ExecAutoPan(0, 9, 9); }},
    {"GetMotorSpeed tilt", [](LinkCalls& link) { return link.GetMotorSpeed(0, &g_value); }},
    {"EepRead 0 bytes into nothing",
     [](LinkCalls& link) { return link.EepRead(0x7000, 0, nullptr); }},
};

// Separate from ApiLinkTest because the test below needs a link that has not been opened.
class Arguments : public ::testing::TestWithParam<Api> {};

TEST_P(Arguments, ConnectionIsTestedBeforeArguments) {
    // The link is never opened here, so each bad argument has to give 1, not 2.
    HeadLink link(GetParam());
    for (const ArgumentCase& c : kRefused) {
        EXPECT_EQ(c.call(*link.calls), 1) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(BothApis, Arguments, ::testing::Values(Api::Exports, Api::Handle),
                         ApiParamName);

TEST_P(ApiLinkTest, RefusedArgumentsSendNothingAndKeepTheErrorState) {
    // A failed command first puts a real error in place. Against an empty error state, a refusal
    // that wrongly cleared it would go unnoticed.
    head().injectFault({headsim::FaultKind::BadStatus});
    ASSERT_EQ(calls().StopMotor(4), 1);
    const LastError before = ReadLastError(calls());
    // StopMotor did reach the head; its request has to go before the empty log below can mean
    // anything.
    head().clearRequests();

    for (const ArgumentCase& c : kRefused) {
        EXPECT_EQ(c.call(calls()), 2) << c.name;
    }
    EXPECT_TRUE(head().requests().empty());
    // A refusal is told by its return value alone, so the earlier failure must still be readable
    // after the whole table.
    EXPECT_EQ(ReadLastError(calls()), before);

    for (const ArgumentCase& c : kAcceptedEdges) {
        EXPECT_EQ(c.call(calls()), 0) << c.name;
    }
    // One request for each accepted call, which includes the read of 0 bytes: it is sent like any
    // other.
    EXPECT_EQ(head().requests().size(), std::size(kAcceptedEdges));
}

}  // namespace
}  // namespace velomux_test
