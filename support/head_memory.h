// The head's parameter memory as the panel and the tool use it: every region they read or write,
// with its address, length and encoding. The panel's typed access is in orbanel/common/
// param_memory.h, the tool's in its commands.
#pragma once

#include <cstdint>

enum class MemEncoding {
    Unsigned,    // unsigned big-endian number
    Switch,      // one byte: 1 is on, anything else off; written as 0 or 1
    Text,        // text bytes NUL-padded to the width, no terminator when full
    Bytes,       // opaque bytes (speed rows, program lines)
    Ipv4Block,   // IPv4 addresses of four octets each, dotted order
    MacAddress,  // six octets in written order
};

struct MemRegion {
    uint16_t address;
    int length;
    MemEncoding encoding;
    const char* name;
};

// Pan axis.
inline constexpr MemRegion kPanRangeLimit{0x0122, 4, MemEncoding::Unsigned, "pan range limit"};
inline constexpr MemRegion kPanEncoder{0x0127, 1, MemEncoding::Switch, "pan rotary encoder"};
inline constexpr MemRegion kPanRangeLimit2{0x012A, 4, MemEncoding::Unsigned,
                                           "second pan range limit"};
inline constexpr MemRegion kPanTorqueUp{0x012E, 1, MemEncoding::Switch, "pan torque up"};
inline constexpr MemRegion kPanSpeedPps{0x0300, 4, MemEncoding::Bytes, "pan speed PPS"};
inline constexpr MemRegion kPanSpeedMod{0x0310, 4, MemEncoding::Bytes, "pan speed MOD"};
inline constexpr MemRegion kPanSpeedCur{0x0320, 4, MemEncoding::Bytes, "pan speed CUR"};

// Tilt axis.
inline constexpr MemRegion kTiltEncoder{0x0525, 1, MemEncoding::Switch, "tilt rotary encoder"};
inline constexpr MemRegion kTiltRangeLimit{0x0526, 2, MemEncoding::Unsigned, "tilt range limit"};
inline constexpr MemRegion kTiltTorqueUp{0x052B, 1, MemEncoding::Switch, "tilt torque up"};
inline constexpr MemRegion kTiltSpeedPps{0x0680, 4, MemEncoding::Bytes, "tilt speed PPS"};
inline constexpr MemRegion kTiltSpeedMod{0x0690, 4, MemEncoding::Bytes, "tilt speed MOD"};
inline constexpr MemRegion kTiltSpeedCur{0x06A0, 4, MemEncoding::Bytes, "tilt speed CUR"};

// One axis's speed table: byte k of each row belongs to speed level k + 1.
struct SpeedTableRegions {
    MemRegion pps;
    MemRegion mod;
    MemRegion cur;
};
inline constexpr SpeedTableRegions kPanSpeedTable{kPanSpeedPps, kPanSpeedMod, kPanSpeedCur};
inline constexpr SpeedTableRegions kTiltSpeedTable{kTiltSpeedPps, kTiltSpeedMod, kTiltSpeedCur};

// Preset labels: 17 records of 8 bytes, record 0 reserved; read whole, written one record at a
// time.
inline constexpr int kPresetCount = 16;
inline constexpr int kPresetLabelWidth = 8;
inline constexpr MemRegion kPresetLabelTable{0x7000, 8 * (kPresetCount + 1), MemEncoding::Text,
                                             "preset label table"};
// The record of preset n (1..16).
constexpr MemRegion PresetLabelRecord(int preset) {
    return MemRegion{static_cast<uint16_t>(kPresetLabelTable.address + kPresetLabelWidth * preset),
                     kPresetLabelWidth, MemEncoding::Text, "preset label"};
}

// Network page, auto pilot, system info.
inline constexpr MemRegion kNetworkBlock{0x7F00, 12, MemEncoding::Ipv4Block,
                                         "network address block"};
inline constexpr MemRegion kMacAddress{0x7F0C, 6, MemEncoding::MacAddress, "MAC address"};
inline constexpr MemRegion kAutoPilotTable{0x7FB4, 48, MemEncoding::Bytes,
                                           "auto pilot program table"};
inline constexpr MemRegion kUnitId{0x7FED, 1, MemEncoding::Unsigned, "unit ID"};

// The auto pilot program: sixteen lines of preset number, wait time and speed level, one byte
// each, stored where they stand, with no header, count or checksum. The values the panel's editor
// can enter: preset 0 (an empty line) to 16, wait 0 to 99 seconds, speed level 1 to 4 (0 on a
// line the editor never gave one).
inline constexpr int kAutoPilotLineCount = 16;
inline constexpr int kAutoPilotLineSize = 3;
inline constexpr int kAutoPilotMostWait = 99;
inline constexpr int kAutoPilotSpeedLevels = 4;
static_assert(kAutoPilotLineCount * kAutoPilotLineSize == kAutoPilotTable.length);
