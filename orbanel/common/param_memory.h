// The head's parameter memory as this application uses it: every region it reads or writes, with
// its address, length and encoding, and typed access over the link library. Dialogs reach the
// memory only through this module.
//
// Writing follows one rule: an operation writes its regions in order, stops at the first write
// the head did not take, and commits once at the end only when every write went through, so a
// failure can be reported instead of a confirmation.
#pragma once

#include <QString>

#include <cstdint>
#include <span>
#include <vector>

using MemBytes = std::vector<uint8_t>;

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
MemRegion PresetLabelRecord(int preset);

// Network page, auto pilot, system info.
inline constexpr MemRegion kNetworkBlock{0x7F00, 12, MemEncoding::Ipv4Block,
                                         "network address block"};
inline constexpr MemRegion kMacAddress{0x7F0C, 6, MemEncoding::MacAddress, "MAC address"};
inline constexpr MemRegion kAutoPilotTable{0x7FB4, 48, MemEncoding::Bytes,
                                           "auto pilot program table"};
inline constexpr MemRegion kUnitId{0x7FED, 1, MemEncoding::Unsigned, "unit ID"};

// Every named region in address order (the preset table once, whole).
std::span<const MemRegion> AllRegions();

// Encodings, independent of the head.
uint32_t DecodeUnsigned(std::span<const uint8_t> bytes);
MemBytes EncodeUnsigned(uint32_t value, int width);
bool DecodeSwitch(uint8_t byte);
// Bytes up to the first NUL, as UTF-8 text.
QString DecodeText(std::span<const uint8_t> bytes);
// `text` as at most `width` bytes, cut at a character boundary (never inside a multi-byte
// character), NUL-padded to `width`.
MemBytes EncodeText(const QString& text, int width);

// A read of a whole region. The bytes start zero-filled and stay so when the read fails, so a
// failed read never shows stale or foreign data.
struct MemRead {
    int result = 0;  // the library's result: 0 success
    MemBytes bytes;
    bool ok() const { return result == 0; }
};
MemRead ReadRegion(const MemRegion& region);
// `result`, when given, receives the library's result.
uint32_t ReadUnsigned(const MemRegion& region, int* result = nullptr);
bool ReadSwitch(const MemRegion& region, int* result = nullptr);

// One operator operation's writes and its single commit:
//
//   const int result = MemWrite(HeadCall(PTZ_SetPresetPos, n, 1)).Text(PresetLabelRecord(n),
//   label).Commit();
//
// Each call writes at once, unless an earlier step failed; then nothing more is sent. Commit
// sends the commit only when everything before succeeded. The result is that of the first
// failure, or 0.
class MemWrite {
  public:
    // `priorResult`: the result of a command the operation sent before its writes.
    explicit MemWrite(int priorResult = 0) : m_nResult(priorResult) {}

    MemWrite& Bytes(const MemRegion& region, std::span<const uint8_t> bytes);
    MemWrite& Unsigned(const MemRegion& region, uint32_t value);
    MemWrite& Switch(const MemRegion& region, bool on);
    MemWrite& Text(const MemRegion& region, const QString& text);
    int Commit();

    int result() const { return m_nResult; }

  private:
    int m_nResult;
};
