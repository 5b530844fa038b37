// Typed access to the head's parameter memory over the link library, on the regions of the shared
// memory map. Dialogs reach the memory only through this module.
//
// Writing follows one rule: an operation writes its regions in order, stops at the first write
// the head did not take, and commits once at the end only when every write went through, so a
// failure can be reported instead of a confirmation.
#pragma once

#include "support/head_memory.h"

#include <QString>

#include <cstdint>
#include <span>
#include <vector>

using MemBytes = std::vector<uint8_t>;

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
