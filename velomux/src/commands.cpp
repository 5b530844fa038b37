// The head's command set: each call is one command code, its payload, and the data it returns.
#include <cstring>

#include "command_call.h"
#include "head_calls.h"

namespace velomux::calls {
namespace {

// Byte sends only the low eight bits, so without this test 256 would go out as 0.
bool IsSwitch(int32_t value) {
    return value == 0 || value == 1;
}

// Copies a 13-byte version text into a 16-byte field that stays zero-terminated.
void CopyVersion(char (&field)[16], const uint8_t* text) {
    // Fills bytes 0 to 12 only; the terminator comes from the caller zeroing the whole struct
    // first.
    std::memcpy(field, text, 13);
}

}  // namespace

int32_t GetSystemInfo(LinkState& link, PtzSystemInfo* info) {
    // The three texts start 48 bytes apart, and the last ends at byte 132 of the 184. Capturing by
    // reference is fine because Run calls the decoder before it returns.
    return CommandCall(0x00, 184).Require(info != nullptr).Run(link, [&](const uint8_t* data) {
        std::memset(info, 0, sizeof *info);
        CopyVersion(info->mainVersion, data + 24);
        CopyVersion(info->panVersion, data + 72);
        CopyVersion(info->tiltVersion, data + 120);
    });
}

int32_t GetSystemSettingInfo(LinkState& link, PtzSystemSettingInfo* info) {
    // Each setting is one unsigned byte widened to 32 bits, so the fields hold 0 to 255.
    return CommandCall(0x10, 4).Require(info != nullptr).Run(link, [&](const uint8_t* data) {
        info->settingByte0 = data[0];
        info->irControl = data[1];
        info->settingByte2 = data[2];
        info->settingByte3 = data[3];
    });
}

int32_t SetIrControl(LinkState& link, int32_t on) {
    return CommandCall(0x12).Require(IsSwitch(on)).Byte(on).Run(link);
}

int32_t ExecInitialize(LinkState& link) {
    return CommandCall(0x19).Run(link);
}

// The axis is not tested here, so this call does not return 2; the low eight bits go to the head
// as they are.
int32_t ExecMotorHP(LinkState& link, int32_t axis) {
    return CommandCall(0x80).Byte(axis).Run(link);
}

int32_t SetMotorPos(LinkState& link, int32_t axis, int32_t extra, int32_t position) {
    // Six payload bytes: axis 4, extra 0 and position 1000 go out as 04 00 00 00 03 E8.
    return CommandCall(0x81).Byte(axis).Byte(extra).Be32(position).Run(link);
}

int32_t GetMotorPos(LinkState& link, int32_t axis, int32_t* position) {
    // The position is signed: data FF FF FF 9C decodes to -100.
    return CommandCall(0x82, 4)
        .Require(position != nullptr)
        .Byte(axis)
        .Run(link, [&](const uint8_t* data) { *position = ReadBe32(data); });
}

int32_t ActMotor(LinkState& link, int32_t axis, int32_t direction) {
    return CommandCall(0x83).Byte(axis).Byte(direction).Run(link);
}

int32_t StopMotor(LinkState& link, int32_t axis) {
    return CommandCall(0x84).Byte(axis).Run(link);
}

int32_t GetMotorSpeed(LinkState& link, int32_t axis, int32_t* speedLevel) {
    // The answer has room for one level only, so PTZ_AXIS_BOTH is refused along with unknown axes.
    return CommandCall(0x85, 1)
        .Require((axis == PTZ_AXIS_TILT || axis == PTZ_AXIS_PAN) && speedLevel != nullptr)
        .Byte(axis)
        .Run(link, [&](const uint8_t* data) { *speedLevel = data[0]; });
}

int32_t SetMotorSpeed(LinkState& link, int32_t axis, int32_t speedLevel) {
    // Unlike the matching read, this passes any axis on, PTZ_AXIS_BOTH included.
    return CommandCall(0x86).Byte(axis).Byte(speedLevel).Run(link);
}

int32_t SetUserHP(LinkState& link, int32_t set) {
    return CommandCall(0x8E).Require(IsSwitch(set)).Byte(set).Run(link);
}

int32_t MoveUserHP(LinkState& link) {
    return CommandCall(0x8F).Run(link);
}

int32_t SetPresetPos(LinkState& link, int32_t preset, int32_t set) {
    // Presets count from 1 on the wire as well: preset 1 is sent as 01, with no shift to zero.
    return CommandCall(0x91)
        .Require(preset >= 1 && preset <= 16 && IsSwitch(set))
        .Byte(preset)
        .Byte(set)
        .Run(link);
}

int32_t MovePresetPos(LinkState& link, int32_t preset) {
    return CommandCall(0x92).Require(preset >= 1 && preset <= 16).Byte(preset).Run(link);
}

int32_t GetAutoReturn(LinkState& link, int32_t* value) {
    return CommandCall(0x95, 1).Require(value != nullptr).Run(link, [&](const uint8_t* data) {
        *value = data[0];
    });
}

int32_t SetAutoReturn(LinkState& link, int32_t value) {
    // Only the low eight bits are sent, which matches the single byte GetAutoReturn reads back.
    return CommandCall(0x96).Byte(value).Run(link);
}

// Mode 1 is refused with 2. The two unused values are neither checked nor sent.
int32_t ExecAutoPan(LinkState& link, int32_t mode, int32_t /*unused1*/, int32_t /*unused2*/) {
    // The head's frame has room for two more values, but it takes them as zeros.
    return CommandCall(0x97).Require(mode == 0 || mode == 2).Byte(mode).Zeros(8).Run(link);
}

int32_t GetPTZStatus(LinkState& link, PtzStatusFlags* flags) {
    return CommandCall(0x8B, 4).Require(flags != nullptr).Run(link, [&](const uint8_t* data) {
        for (int i = 0; i < 4; ++i) {
            // The sense is inverted: status bytes 00 01 00 02 give flags 1 0 1 0.
            flags->flag[i] = data[i] == 0 ? 1 : 0;
        }
    });
}

int32_t SetPTPos(LinkState& link, int32_t extra, int32_t first, int32_t second) {
    // Nine payload bytes: extra, then two positions of four bytes each, in the same order GetPTPos
    // returns them.
    return CommandCall(0x8C).Byte(extra).Be32(first).Be32(second).Run(link);
}

int32_t GetPTPos(LinkState& link, int32_t* first, int32_t* second) {
    // Both outputs are needed; with either one null the call is refused and the other stays
    // untouched.
    return CommandCall(0x98, 8)
        .Require(first != nullptr && second != nullptr)
        .Run(link, [&](const uint8_t* data) {
            *first = ReadBe32(data);
            *second = ReadBe32(data + 4);
        });
}

int32_t GetPanTiltSyncMode(LinkState& link, int32_t* mode) {
    return CommandCall(0x99, 1).Require(mode != nullptr).Run(link, [&](const uint8_t* data) {
        *mode = data[0];
    });
}

int32_t SetPanTiltSyncMode(LinkState& link, int32_t mode) {
    return CommandCall(0x9A).Require(IsSwitch(mode)).Byte(mode).Run(link);
}

}  // namespace velomux::calls
