// Every call of the library, on one head. The thirty exports run them on the default head, the
// head handles each on its own; so both give the same frames, checks and results.
#pragma once

#include <cstdint>

#include "link_state.h"
#include "velomux.h"

namespace velomux::calls {

// Connection and error state.
int32_t OpenSerial(LinkState& link, int32_t portNumber);
int32_t OpenLan(LinkState& link, const char* address, int32_t tcpPort);
int32_t Close(LinkState& link);
int32_t LastError(const LinkState& link, int32_t* errorClass, int32_t* errorCode);

// System.
int32_t GetSystemInfo(LinkState& link, PtzSystemInfo* info);
int32_t GetSystemSettingInfo(LinkState& link, PtzSystemSettingInfo* info);
int32_t SetIrControl(LinkState& link, int32_t on);
int32_t ExecInitialize(LinkState& link);

// Single-axis motion.
int32_t ExecMotorHP(LinkState& link, int32_t axis);
int32_t SetMotorPos(LinkState& link, int32_t axis, int32_t extra, int32_t position);
int32_t GetMotorPos(LinkState& link, int32_t axis, int32_t* position);
int32_t ActMotor(LinkState& link, int32_t axis, int32_t direction);
int32_t StopMotor(LinkState& link, int32_t axis);
int32_t GetMotorSpeed(LinkState& link, int32_t axis, int32_t* speedLevel);
int32_t SetMotorSpeed(LinkState& link, int32_t axis, int32_t speedLevel);

// Home position and presets.
int32_t SetUserHP(LinkState& link, int32_t set);
int32_t MoveUserHP(LinkState& link);
int32_t SetPresetPos(LinkState& link, int32_t preset, int32_t set);
int32_t MovePresetPos(LinkState& link, int32_t preset);

// Automatic motion.
int32_t GetAutoReturn(LinkState& link, int32_t* value);
int32_t SetAutoReturn(LinkState& link, int32_t value);
int32_t ExecAutoPan(LinkState& link, int32_t mode, int32_t unused1, int32_t unused2);

// Pan and tilt together.
int32_t GetPTZStatus(LinkState& link, PtzStatusFlags* flags);
int32_t SetPTPos(LinkState& link, int32_t extra, int32_t first, int32_t second);
int32_t GetPTPos(LinkState& link, int32_t* first, int32_t* second);
int32_t GetPanTiltSyncMode(LinkState& link, int32_t* mode);
int32_t SetPanTiltSyncMode(LinkState& link, int32_t mode);

// Parameter memory.
int32_t EepRead(LinkState& link, int32_t address, int32_t length, uint8_t* data);
int32_t EepWrite(LinkState& link, int32_t address, int32_t length, const uint8_t* data);
int32_t EepBurn(LinkState& link);

}  // namespace velomux::calls
