// What the head answers to each command and how the command changes its state (request payloads
// as the library sends them).
#include "commands.h"

#include <algorithm>

namespace headsim {

namespace {

// Carries out the simulated head's commands: each request payload becomes a change of the head's
// state, an answer, or a refusal. A command code is looked up through find in kTable, whose rows
// tie the code to its payload length, its answer length and its handler. Handlers share one shape:
// they check the payload and return false to refuse it, change the head only under call.carryOut,
// and put any answer in call.data. The state lives in Head, so what one command stores, such as a
// preset or a speed, is what a later one reads or travels to.
constexpr size_t kSystemInfoLength = 184;
constexpr uint8_t kSystemInfoFiller = 0x23;
constexpr size_t kVersionLength = 13;
// Start of each version text in the answer, 48 bytes apart; the last one ends at 120 + 13 = 133,
// inside the 184 bytes. getSystemInfo indexes this by version number, so the head may hold no more
// than three versions.
constexpr std::array<size_t, 3> kVersionOffsets{24, 72, 120};

// Writes the highest byte first. Going through the unsigned type keeps the two's complement bits
// of negative positions: -2 becomes FF FF FF FE. The buffer must already hold four bytes from
// `at`.
void putBe32(Bytes& out, size_t at, int32_t value) {
    const auto u = static_cast<uint32_t>(value);
    out[at] = static_cast<uint8_t>(u >> 24);
    out[at + 1] = static_cast<uint8_t>(u >> 16);
    out[at + 2] = static_cast<uint8_t>(u >> 8);
    out[at + 3] = static_cast<uint8_t>(u);
}

// Each byte is widened to 32 unsigned bits before its shift, since a first byte of 0x80 or more
// would otherwise be shifted into the sign bit of an int.
int32_t getBe32(const uint8_t* in) {
    const uint32_t u = (static_cast<uint32_t>(in[0]) << 24) | (static_cast<uint32_t>(in[1]) << 16) |
                       (static_cast<uint32_t>(in[2]) << 8) | static_cast<uint32_t>(in[3]);
    return static_cast<int32_t>(u);
}

bool axisKnown(uint8_t axis) {
    return axis == kAxisPan || axis == kAxisTilt || axis == kAxisBoth;
}
// kAxisBoth satisfies both isPan and isTilt, so handlers test the two in separate ifs and serve
// one axis or both with the same code.
bool isPan(uint8_t axis) {
    return axis == kAxisPan || axis == kAxisBoth;
}
bool isTilt(uint8_t axis) {
    return axis == kAxisTilt || axis == kAxisBoth;
}

// High byte first: 0x12, 0x34 gives 0x1234. The result can reach 65535, so users reduce it modulo
// the memory's size.
size_t memoryAddress(const uint8_t* payload) {
    return (static_cast<size_t>(payload[0]) << 8) | payload[1];
}

}  // namespace

const std::array<Head::Commands::Entry, 26> Head::Commands::kTable{{
    {0x00, 0, kSystemInfoLength, getSystemInfo},
    {0x10, 0, 4, getSystemSettingInfo},
    {0x12, 1, 0, setIrControl},
    {0x19, 0, 0, execInitialize},
    {0x80, 1, 0, execMotorHP},
    {0x81, 6, 0, setMotorPos},
    {0x82, 1, 4, getMotorPos},
    {0x83, 2, 0, actMotor},
    {0x84, 1, 0, stopMotor},
    {0x85, 1, 1, getMotorSpeed},
    {0x86, 2, 0, setMotorSpeed},
    {0x8B, 0, 4, getPTZStatus},
    {0x8C, 9, 0, setPTPos},
    {0x8E, 1, 0, setUserHP},
    {0x8F, 0, 0, moveUserHP},
    {0x91, 2, 0, setPresetPos},
    {0x92, 1, 0, movePresetPos},
    {0x95, 0, 1, getAutoReturn},
    {0x96, 1, 0, setAutoReturn},
    {0x97, 9, 0, execAutoPan},
    {0x98, 0, 8, getPTPos},
    {0x99, 0, 1, getPanTiltSyncMode},
    {0x9A, 1, 0, setPanTiltSyncMode},
    {0xF4, 3, kRequestedLength, eepRead},
    {0xF5, kAnyPayload, 0, eepWrite},
    {0xF6, 0, 0, eepBurn},
}};

const Head::Commands::Entry* Head::Commands::find(uint8_t code) {
    for (const Entry& entry : kTable) {
        if (entry.code == code) {
            return &entry;
        }
    }
    // Null tells the caller that the head has no such command.
    return nullptr;
}

// --- system ------------------------------------------------------------------------------------

bool Head::Commands::getSystemInfo(Head& head, Call& call) {
    std::fill(call.data.begin(), call.data.end(), kSystemInfoFiller);
    for (size_t i = 0; i < head.versions_.size(); ++i) {
        const std::string& text = head.versions_[i];
        const auto at = call.data.begin() + static_cast<std::ptrdiff_t>(kVersionOffsets[i]);
        // Zeroing the field first pads a short text: "1.02" leaves four characters and nine zeros.
        // A text of 13 characters or more fills the field with no zero after it.
        std::fill_n(at, kVersionLength, 0);
        std::copy_n(text.begin(), std::min(text.size(), kVersionLength), at);
    }
    return true;
}

bool Head::Commands::getSystemSettingInfo(Head& head, Call& call) {
    // Replaces the whole buffer, so the answer is as long as settingBytes_, which has to match the
    // 4 in kTable.
    call.data = head.settingBytes_;
    return true;
}

bool Head::Commands::setIrControl(Head& head, Call& call) {
    if (call.carryOut) {
        // Kept inside the setting bytes themselves, so the next getSystemSettingInfo reports it
        // without further work.
        head.settingBytes_[1] = call.payload[0];
    }
    return true;
}

bool Head::Commands::execInitialize(Head& head, Call& call) {
    if (call.carryOut) {
        head.resetMotionLocked();
    }
    return true;
}

// --- single-axis motion ------------------------------------------------------------------------

bool Head::Commands::execMotorHP(Head& head, Call& call) {
    const uint8_t axis = call.payload[0];
    if (!axisKnown(axis)) {
        return false;
    }
    if (call.carryOut) {
        head.travelLocked(axis, 0, 0, Travel::HomeSearch, 0, call.now);
    }
    return true;
}

// Payload: axis, extra, position (BE32).
bool Head::Commands::setMotorPos(Head& head, Call& call) {
    const uint8_t axis = call.payload[0];
    if (!axisKnown(axis)) {
        return false;
    }
    if (call.carryOut) {
        // Zero stands for no stored position as the goal; it cannot be mistaken for a preset, as
        // those count from 1.
        head.goal_ = 0;
        if (isPan(axis)) {
            head.pan_.set(getBe32(call.payload + 2));
        }
        if (isTilt(axis)) {
            head.tilt_.set(getBe32(call.payload + 2));
        }
    }
    return true;
}

bool Head::Commands::getMotorPos(Head& head, Call& call) {
    const uint8_t axis = call.payload[0];
    if (axis == kAxisPan) {
        putBe32(call.data, 0, head.pan_.position());
    } else if (axis == kAxisTilt) {
        putBe32(call.data, 0, head.tilt_.position());
    } else {
        // Both axes at once are refused here, though the motion commands take them: the answer has
        // room for one position.
        return false;
    }
    return true;
}

// Payload: axis, direction (for both axes: tilt's in the high nibble, pan's in the low one).
bool Head::Commands::actMotor(Head& head, Call& call) {
    const uint8_t axis = call.payload[0];
    const uint8_t direction = call.payload[1];
    if (!axisKnown(axis)) {
        return false;
    }
    if (call.carryOut) {
        head.goal_ = 0;
        const double panRate = kPanAxis.countsPerSecond(head.panSpeed_);
        const double tiltRate = kTiltAxis.countsPerSecond(head.tiltSpeed_);
        if (axis == kAxisBoth) {
            // A direction of 0x21 runs tilt with 2 and pan with 1. For a single axis the whole
            // byte is passed on unsplit.
            head.tilt_.run((direction >> 4) & 0x0F, tiltRate, call.now);
            head.pan_.run(direction & 0x0F, panRate, call.now);
        } else if (axis == kAxisPan) {
            head.pan_.run(direction, panRate, call.now);
        } else {
            head.tilt_.run(direction, tiltRate, call.now);
        }
    }
    return true;
}

bool Head::Commands::stopMotor(Head& head, Call& call) {
    const uint8_t axis = call.payload[0];
    if (!axisKnown(axis)) {
        return false;
    }
    if (call.carryOut) {
        if (isPan(axis)) {
            head.pan_.stop();
            // Stopping either axis drops the goal, because travel to a stored position involves
            // both.
            head.goal_ = 0;
        }
        if (isTilt(axis)) {
            head.tilt_.stop();
            head.goal_ = 0;
        }
    }
    return true;
}

bool Head::Commands::getMotorSpeed(Head& head, Call& call) {
    const uint8_t axis = call.payload[0];
    if (axis == kAxisPan) {
        call.data[0] = static_cast<uint8_t>(head.panSpeed_);
    } else if (axis == kAxisTilt) {
        call.data[0] = static_cast<uint8_t>(head.tiltSpeed_);
    } else {
        return false;
    }
    return true;
}

// Payload: axis, level.
bool Head::Commands::setMotorSpeed(Head& head, Call& call) {
    const uint8_t axis = call.payload[0];
    if (!axisKnown(axis)) {
        return false;
    }
    if (call.carryOut) {
        if (isPan(axis)) {
            head.panSpeed_ = call.payload[1];
        }
        if (isTilt(axis)) {
            head.tiltSpeed_ = call.payload[1];
        }
    }
    return true;
}

// --- pan and tilt together ---------------------------------------------------------------------

bool Head::Commands::getPTZStatus(Head& head, Call& call) {
    call.data = head.statusLocked();
    return true;
}

// Payload: extra, pan (BE32), tilt (BE32).
bool Head::Commands::setPTPos(Head& head, Call& call) {
    if (call.carryOut) {
        head.goal_ = 0;
        head.pan_.set(getBe32(call.payload + 1));
        head.tilt_.set(getBe32(call.payload + 5));
    }
    return true;
}

bool Head::Commands::getPTPos(Head& head, Call& call) {
    putBe32(call.data, 0, head.pan_.position());
    putBe32(call.data, 4, head.tilt_.position());
    return true;
}

bool Head::Commands::getPanTiltSyncMode(Head& head, Call& call) {
    call.data[0] = static_cast<uint8_t>(head.syncMode_);
    return true;
}

bool Head::Commands::setPanTiltSyncMode(Head& head, Call& call) {
    if (call.carryOut) {
        head.syncMode_ = call.payload[0];
    }
    return true;
}

// --- home position and presets -----------------------------------------------------------------

// Payload: set (1) or clear (0).
bool Head::Commands::setUserHP(Head& head, Call& call) {
    const uint8_t set = call.payload[0];
    if (set > 1) {
        return false;
    }
    if (call.carryOut) {
        // Clearing also overwrites the coordinates, but with stored false moveUserHP ignores them.
        head.home_ = Position{head.pan_.position(), head.tilt_.position(), set == 1};
    }
    return true;
}

bool Head::Commands::moveUserHP(Head& head, Call& call) {
    // With no home stored the command is still accepted; the head just does not move.
    if (call.carryOut && head.home_.stored) {
        head.travelLocked(kAxisBoth, head.home_.pan, head.home_.tilt, Travel::Goto, kReachedHome,
                          call.now);
    }
    return true;
}

// Payload: preset (1..16), set (1) or clear (0).
bool Head::Commands::setPresetPos(Head& head, Call& call) {
    const uint8_t preset = call.payload[0];
    const uint8_t set = call.payload[1];
    // Checked before the table is indexed: presets 1..16 map to entries 0..15, and a preset of 0
    // would wrap round in the unsigned subtraction.
    if (preset < 1 || preset > 16 || set > 1) {
        return false;
    }
    if (call.carryOut) {
        head.presets_[preset - 1u] =
            Position{head.pan_.position(), head.tilt_.position(), set == 1};
    }
    return true;
}

bool Head::Commands::movePresetPos(Head& head, Call& call) {
    const uint8_t preset = call.payload[0];
    if (preset < 1 || preset > 16) {
        return false;
    }
    const Position& stored = head.presets_[preset - 1u];
    // An empty preset is accepted without motion, as an unset home is; only a number out of range
    // is refused.
    if (call.carryOut && stored.stored) {
        head.travelLocked(kAxisBoth, stored.pan, stored.tilt, Travel::Goto, preset, call.now);
    }
    return true;
}

// --- automatic motion --------------------------------------------------------------------------

bool Head::Commands::getAutoReturn(Head& head, Call& call) {
    call.data[0] = static_cast<uint8_t>(head.autoReturn_);
    return true;
}

bool Head::Commands::setAutoReturn(Head& head, Call& call) {
    if (call.carryOut) {
        head.autoReturn_ = call.payload[0];
    }
    return true;
}

// Payload: mode, then 8 bytes the head does not look at.
bool Head::Commands::execAutoPan(Head& head, Call& call) {
    if (call.carryOut) {
        // Only the mode is recorded; no axis is started here.
        head.autoPanMode_ = call.payload[0];
    }
    return true;
}

// --- parameter memory --------------------------------------------------------------------------

// Payload: address (high, low), length; the data has that length already.
bool Head::Commands::eepRead(Head& head, Call& call) {
    const size_t address = memoryAddress(call.payload);
    for (size_t i = 0; i < call.data.size(); ++i) {
        // Reading past the end continues at the start of the memory, as eepWrite does, so a block
        // written across the end reads back whole.
        call.data[i] = head.memory_[(address + i) % head.memory_.size()];
    }
    return true;
}

// Payload: address (high, low), length, then that many bytes.
bool Head::Commands::eepWrite(Head& head, Call& call) {
    // The minimum comes first so that payload[2] exists when it is read. A length byte of 5
    // demands exactly 8 bytes in all, which also keeps the copy below within the payload.
    if (call.payloadLength < 3 || call.payloadLength != 3u + call.payload[2]) {
        return false;
    }
    if (call.carryOut) {
        const size_t address = memoryAddress(call.payload);
        for (size_t i = 0; i < call.payload[2]; ++i) {
            head.memory_[(address + i) % head.memory_.size()] = call.payload[3 + i];
        }
    }
    return true;
}

bool Head::Commands::eepBurn(Head& head, Call& call) {
    if (call.carryOut) {
        // eepWrite changes only memory_; this copies all of it to committed_. The count rises with
        // each burn carried out, even when nothing was written since the last.
        head.committed_ = head.memory_;
        ++head.commits_;
    }
    return true;
}

}  // namespace headsim
