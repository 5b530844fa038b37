// The thirty exports: each call on the library's default head.
#include "head_calls.h"

using velomux::DefaultLink;
namespace calls = velomux::calls;

extern "C" {

// The default head holds one line, serial or TCP, so a program that drives two heads at once needs
// velomux_head_new for the second. On POSIX, port 3 means the entry com3 of the port folder if it
// exists, else /dev/ttyS2.
int32_t VELOMUX_CALL PTZ_DevOpen(int32_t portNumber) {
    return calls::OpenSerial(DefaultLink(), portNumber);
}

int32_t VELOMUX_CALL PTZ_LanOpen(const char* address, int32_t tcpPort) {
    return calls::OpenLan(DefaultLink(), address, tcpPort);
}

// A close goes ahead of calls still waiting for the lock, but not of the one in flight. At 5000 ms
// per transfer, an exchange over TCP can hold it up for 2 * 5 = 10 s.
int32_t VELOMUX_CALL PTZ_DevClose(void) {
    return calls::Close(DefaultLink());
}

// LastError takes the link as const and FairLock's methods are not const, so this does not queue
// behind a running exchange.
int32_t VELOMUX_CALL PTZ_GetLastError(int32_t* errorClass, int32_t* errorCode) {
    return calls::LastError(DefaultLink(), errorClass, errorCode);
}

int32_t VELOMUX_CALL PTZ_GetSystemInfo(PtzSystemInfo* info) {
    return calls::GetSystemInfo(DefaultLink(), info);
}

int32_t VELOMUX_CALL PTZ_GetSystemSettingInfo(PtzSystemSettingInfo* info) {
    return calls::GetSystemSettingInfo(DefaultLink(), info);
}

int32_t VELOMUX_CALL PTZ_SetIrControl(int32_t on) {
    return calls::SetIrControl(DefaultLink(), on);
}

int32_t VELOMUX_CALL PTZ_ExecInitialize(void) {
    return calls::ExecInitialize(DefaultLink());
}

int32_t VELOMUX_CALL PTZ_ExecMotorHP(int32_t axis) {
    return calls::ExecMotorHP(DefaultLink(), axis);
}

// extra sits between axis and position here but comes first in PTZ_SetPTPos; the parameters share
// one type, so swapped arguments still compile.
int32_t VELOMUX_CALL PTZ_SetMotorPos(int32_t axis, int32_t extra, int32_t position) {
    return calls::SetMotorPos(DefaultLink(), axis, extra, position);
}

int32_t VELOMUX_CALL PTZ_GetMotorPos(int32_t axis, int32_t* position) {
    return calls::GetMotorPos(DefaultLink(), axis, position);
}

int32_t VELOMUX_CALL PTZ_ActMotor(int32_t axis, int32_t direction) {
    return calls::ActMotor(DefaultLink(), axis, direction);
}

int32_t VELOMUX_CALL PTZ_StopMotor(int32_t axis) {
    return calls::StopMotor(DefaultLink(), axis);
}

int32_t VELOMUX_CALL PTZ_GetMotorSpeed(int32_t axis, int32_t* speedLevel) {
    return calls::GetMotorSpeed(DefaultLink(), axis, speedLevel);
}

int32_t VELOMUX_CALL PTZ_SetMotorSpeed(int32_t axis, int32_t speedLevel) {
    return calls::SetMotorSpeed(DefaultLink(), axis, speedLevel);
}

int32_t VELOMUX_CALL PTZ_SetUserHP(int32_t set) {
    return calls::SetUserHP(DefaultLink(), set);
}

int32_t VELOMUX_CALL PTZ_MoveUserHP(void) {
    return calls::MoveUserHP(DefaultLink());
}

int32_t VELOMUX_CALL PTZ_SetPresetPos(int32_t preset, int32_t set) {
    return calls::SetPresetPos(DefaultLink(), preset, set);
}

int32_t VELOMUX_CALL PTZ_MovePresetPos(int32_t preset) {
    return calls::MovePresetPos(DefaultLink(), preset);
}

int32_t VELOMUX_CALL PTZ_GetAutoReturn(int32_t* value) {
    return calls::GetAutoReturn(DefaultLink(), value);
}

int32_t VELOMUX_CALL PTZ_SetAutoReturn(int32_t value) {
    return calls::SetAutoReturn(DefaultLink(), value);
}

// unused1 and unused2 are passed on as given, whatever their names say.
int32_t VELOMUX_CALL PTZ_ExecAutoPan(int32_t mode, int32_t unused1, int32_t unused2) {
    return calls::ExecAutoPan(DefaultLink(), mode, unused1, unused2);
}

int32_t VELOMUX_CALL PTZ_GetPTZStatus(PtzStatusFlags* flags) {
    return calls::GetPTZStatus(DefaultLink(), flags);
}

int32_t VELOMUX_CALL PTZ_SetPTPos(int32_t extra, int32_t first, int32_t second) {
    return calls::SetPTPos(DefaultLink(), extra, first, second);
}

int32_t VELOMUX_CALL PTZ_GetPTPos(int32_t* first, int32_t* second) {
    return calls::GetPTPos(DefaultLink(), first, second);
}

int32_t VELOMUX_CALL PTZ_GetPanTiltSyncMode(int32_t* mode) {
    return calls::GetPanTiltSyncMode(DefaultLink(), mode);
}

int32_t VELOMUX_CALL PTZ_SetPanTiltSyncMode(int32_t mode) {
    return calls::SetPanTiltSyncMode(DefaultLink(), mode);
}

// length may be 0 to 248, and data may be null only when it is 0. A run of 500 bytes takes three
// calls: 248, 248 and 4.
int32_t VELOMUX_CALL PTZ_EepRead(int32_t address, int32_t length, uint8_t* data) {
    return calls::EepRead(DefaultLink(), address, length, data);
}

// Two bytes fewer fit than in a read, since 246 + 10 fills the 256-byte frame; 500 bytes go out as
// 246, 246 and 8.
int32_t VELOMUX_CALL PTZ_EepWrite(int32_t address, int32_t length, const uint8_t* data) {
    return calls::EepWrite(DefaultLink(), address, length, data);
}

// The request carries no address or length, so it is not tied to one run. Call it after the writes
// it is to commit.
int32_t VELOMUX_CALL PTZ_EepBurn(void) {
    return calls::EepBurn(DefaultLink());
}

}  // extern "C"
