/*
 * Converts numbers, switches and text to and from the bytes of the head's parameter memory, and
 * moves them with the library's PTZ_Eep calls. Reads fetch a whole region and then decode it.
 * Writes are encoded and all pass through MemWrite::Bytes, where the first nonzero result is kept
 * and stops what follows. A chain of writes has to end in Commit, the one place that calls
 * PTZ_EepBurn.
 */
#include "common/param_memory.h"
#include "common/head_call.h"

#include <velomux.h>

#include <QByteArray>

#include <algorithm>
#include <array>

std::span<const MemRegion> AllRegions() {
    // Static because the returned span only points at the array.
    static constexpr std::array kRegions{
        kPanRangeLimit, kPanEncoder,     kPanRangeLimit2, kPanTorqueUp,      kPanSpeedPps,
        kPanSpeedMod,   kPanSpeedCur,    kTiltEncoder,    kTiltRangeLimit,   kTiltTorqueUp,
        kTiltSpeedPps,  kTiltSpeedMod,   kTiltSpeedCur,   kPresetLabelTable, kNetworkBlock,
        kMacAddress,    kAutoPilotTable, kUnitId,
    };
    return kRegions;
}

uint32_t DecodeUnsigned(std::span<const uint8_t> bytes) {
    // The most significant byte comes first: 0x01 0x2C gives 1 * 256 + 44 = 300. No bytes give 0.
    uint32_t value = 0;
    for (uint8_t byte : bytes) {
        value = (value << 8) | byte;
    }
    return value;
}

MemBytes EncodeUnsigned(uint32_t value, int width) {
    MemBytes bytes(static_cast<size_t>(width));
    // Filled from the last byte back, so 300 in two bytes becomes 0x01 0x2C. The value has to fit
    // the width, as higher bytes are dropped.
    for (int i = width - 1; i >= 0; --i) {
        bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(value & 0xFF);
        value >>= 8;
    }
    return bytes;
}

bool DecodeSwitch(uint8_t byte) {
    // Any byte other than 1 reads as off, 0xFF included.
    return byte == 1;
}

QString DecodeText(std::span<const uint8_t> bytes) {
    // Without a NUL the search ends at the end of the bytes, so text that fills its region is read
    // whole.
    const auto end = std::find(bytes.begin(), bytes.end(), uint8_t{0});
    return QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()),
                             static_cast<qsizetype>(end - bytes.begin()));
}

MemBytes EncodeText(const QString& text, int width) {
    MemBytes bytes(static_cast<size_t>(width), 0);
    size_t used = 0;
    // Whole code points only: a surrogate pair is one character.
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype step = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray encoded = text.mid(i, step).toUtf8();
        // For a width of 4, "abcé" stops after "abc": 3 + 2 bytes would not fit, and the last byte
        // stays 0.
        if (used + static_cast<size_t>(encoded.size()) > bytes.size()) {
            break;
        }
        std::copy(encoded.begin(), encoded.end(), bytes.begin() + static_cast<ptrdiff_t>(used));
        used += static_cast<size_t>(encoded.size());
        i += step;
    }
    return bytes;
}

MemRead ReadRegion(const MemRegion& region) {
    MemRead read;
    read.bytes.assign(static_cast<size_t>(region.length), 0);
    // The library fills a separate buffer, so a call that fails partway leaves read.bytes all
    // zero.
    MemBytes incoming(read.bytes.size(), 0);
    read.result = HeadCall(PTZ_EepRead, region.address, region.length, incoming.data());
    if (read.ok()) {
        read.bytes = incoming;
    }
    return read;
}

uint32_t ReadUnsigned(const MemRegion& region, int* result) {
    const MemRead read = ReadRegion(region);
    // Without `result`, a failed read looks the same as a stored 0.
    if (result != nullptr) {
        *result = read.result;
    }
    return DecodeUnsigned(read.bytes);
}

bool ReadSwitch(const MemRegion& region, int* result) {
    const MemRead read = ReadRegion(region);
    if (result != nullptr) {
        *result = read.result;
    }
    return DecodeSwitch(read.bytes.at(0));
}

MemWrite& MemWrite::Bytes(const MemRegion& region, std::span<const uint8_t> bytes) {
    if (m_nResult == 0) {
        // The length sent is that of `bytes`, not of the region, so the caller must keep it within
        // region.length.
        m_nResult = HeadCall(PTZ_EepWrite, region.address, static_cast<int32_t>(bytes.size()),
                             bytes.data());
    }
    return *this;
}

MemWrite& MemWrite::Unsigned(const MemRegion& region, uint32_t value) {
    return Bytes(region, EncodeUnsigned(value, region.length));
}

MemWrite& MemWrite::Switch(const MemRegion& region, bool on) {
    const uint8_t byte = on ? 1 : 0;
    return Bytes(region, std::span<const uint8_t>(&byte, 1));
}

MemWrite& MemWrite::Text(const MemRegion& region, const QString& text) {
    return Bytes(region, EncodeText(text, region.length));
}

int MemWrite::Commit() {
    if (m_nResult == 0) {
        // After a failure, writes the head already took are not undone; they are just not followed
        // by PTZ_EepBurn.
        m_nResult = HeadCall(PTZ_EepBurn);
    }
    return m_nResult;
}
