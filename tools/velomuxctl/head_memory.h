// Regions of the head's parameter memory that the tool reads and writes, laid out exactly as the
// control panel keeps them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace velomuxctl {

constexpr int kPresetCount = 16;

// Preset labels: 17 records of 8 bytes from 0x7000; record 0 is reserved and never written.
constexpr int32_t kLabelTableAddress = 0x7000;
constexpr int kLabelWidth = 8;
constexpr int kLabelTableLength = kLabelWidth * (kPresetCount + 1);
constexpr int32_t LabelRecordAddress(int preset) {
    return kLabelTableAddress + kLabelWidth * preset;
}

// The auto pilot program: sixteen lines of preset number, wait time and speed level, one byte
// each, from 0x7FB4; no header, count or checksum.
constexpr int32_t kAutoPilotAddress = 0x7FB4;
constexpr int kAutoPilotLines = 16;
constexpr int kAutoPilotLength = 3 * kAutoPilotLines;
using AutoPilotTable = std::array<uint8_t, kAutoPilotLength>;

// Parameter memory transfers the library takes in one request.
constexpr int kMostReadBytes = 248;
constexpr int kMostWriteBytes = 246;

}  // namespace velomuxctl
