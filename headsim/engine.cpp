// The protocol engine: what the head answers to each request frame and how the request
// changes its state.
#include <algorithm>

#include "headsim.h"
#include "sim_frame.h"

namespace headsim {

namespace {

constexpr uint8_t kOk = 0x00;
constexpr uint8_t kFailed = 0x01;
constexpr size_t kSystemInfoLength = 184;
constexpr uint8_t kSystemInfoFiller = 0x23;
constexpr size_t kVersionLength = 13;
constexpr std::array<size_t, 3> kVersionOffsets{24, 72, 120};

struct CommandShape {
    uint8_t code;
    int payload;  // expected payload length; -1: checked by the command itself
    size_t data;  // response data length
};

// Every command the head knows, with its request payload and response data lengths.
constexpr std::array<CommandShape, 26> kCommands{{
    {0x00, 0, kSystemInfoLength},
    {0x10, 0, 4},
    {0x12, 1, 0},
    {0x19, 0, 0},
    {0x80, 1, 0},
    {0x81, 6, 0},
    {0x82, 1, 4},
    {0x83, 2, 0},
    {0x84, 1, 0},
    {0x85, 1, 1},
    {0x86, 2, 0},
    {0x8B, 0, 4},
    {0x8C, 9, 0},
    {0x8E, 1, 0},
    {0x8F, 0, 0},
    {0x91, 2, 0},
    {0x92, 1, 0},
    {0x95, 0, 1},
    {0x96, 1, 0},
    {0x97, 9, 0},
    {0x98, 0, 8},
    {0x99, 0, 1},
    {0x9A, 1, 0},
    {0xF4, 3, 0},  // data length = requested length
    {0xF5, -1, 0},
    {0xF6, 0, 0},
}};

const CommandShape* findCommand(uint8_t code) {
    for (const CommandShape& shape : kCommands) {
        if (shape.code == code) {
            return &shape;
        }
    }
    return nullptr;
}

void putBe32(Bytes& out, size_t at, int32_t value) {
    const auto u = static_cast<uint32_t>(value);
    out[at] = static_cast<uint8_t>(u >> 24);
    out[at + 1] = static_cast<uint8_t>(u >> 16);
    out[at + 2] = static_cast<uint8_t>(u >> 8);
    out[at + 3] = static_cast<uint8_t>(u);
}

int32_t getBe32(const uint8_t* in) {
    const uint32_t u = (static_cast<uint32_t>(in[0]) << 24) | (static_cast<uint32_t>(in[1]) << 16) |
                       (static_cast<uint32_t>(in[2]) << 8) | static_cast<uint32_t>(in[3]);
    return static_cast<int32_t>(u);
}

bool isPan(uint8_t axis) {
    return axis == kAxisPan || axis == kAxisBoth;
}
bool isTilt(uint8_t axis) {
    return axis == kAxisTilt || axis == kAxisBoth;
}

}  // namespace

// Called with mutex_ held. Builds the response for `request`; changes the state only when
// `carryOut` is set.
Bytes Head::answerLocked(const Bytes& request, bool carryOut) {
    const uint8_t code = request.size() > 3 ? request[3] : 0;
    const CommandShape* shape = findCommand(code);
    if (shape == nullptr) {
        return detail::makeResponse(code, kFailed, {});
    }

    // Request payload (only meaningful when the frame is well formed).
    const bool wellFormed = detail::requestWellFormed(request);
    const size_t payloadLength = wellFormed ? request[4] : 0;
    const uint8_t* p = wellFormed ? request.data() + 5 : nullptr;

    size_t dataLength = shape->data;
    if (code == 0xF4) {
        dataLength = request.size() >= 8 && request[4] >= 3 ? request[7] : 0;
    }
    Bytes data(dataLength, 0);
    auto fail = [&] { return detail::makeResponse(code, kFailed, Bytes(dataLength, 0)); };

    if (!wellFormed) {
        return fail();
    }
    if (shape->payload >= 0 && payloadLength != static_cast<size_t>(shape->payload)) {
        return fail();
    }

    const auto axisKnown = [](uint8_t axis) {
        return axis == kAxisPan || axis == kAxisTilt || axis == kAxisBoth;
    };
    const MotionClock::time_point now = settleLocked();

    switch (code) {
        case 0x00: {  // GetSystemInfo
            std::fill(data.begin(), data.end(), kSystemInfoFiller);
            for (size_t i = 0; i < versions_.size(); ++i) {
                const std::string& text = versions_[i];
                const size_t at = kVersionOffsets[i];
                std::fill_n(data.begin() + static_cast<std::ptrdiff_t>(at), kVersionLength, 0);
                std::copy_n(text.begin(), std::min(text.size(), kVersionLength),
                            data.begin() + static_cast<std::ptrdiff_t>(at));
            }
            break;
        }
        case 0x10:  // GetSystemSettingInfo
            data = settingBytes_;
            break;
        case 0x12:  // SetIrControl
            if (carryOut) {
                settingBytes_[1] = p[0];
            }
            break;
        case 0x19:  // ExecInitialize
            if (carryOut) {
                resetMotionLocked();
            }
            break;
        case 0x80:  // ExecMotorHP
            if (!axisKnown(p[0])) {
                return fail();
            }
            if (carryOut) {
                travelLocked(p[0], 0, 0, Travel::HomeSearch, 0, now);
            }
            break;
        case 0x81:  // SetMotorPos: axis, extra, BE32
            if (!axisKnown(p[0])) {
                return fail();
            }
            if (carryOut) {
                goal_ = 0;
                if (isPan(p[0])) {
                    pan_.set(getBe32(p + 2));
                }
                if (isTilt(p[0])) {
                    tilt_.set(getBe32(p + 2));
                }
            }
            break;
        case 0x82:  // GetMotorPos
            if (p[0] == kAxisPan) {
                putBe32(data, 0, pan_.position());
            } else if (p[0] == kAxisTilt) {
                putBe32(data, 0, tilt_.position());
            } else {
                return fail();
            }
            break;
        case 0x83:  // ActMotor: axis, direction
            if (!axisKnown(p[0])) {
                return fail();
            }
            if (carryOut) {
                goal_ = 0;
                const double panRate = kPanAxis.countsPerSecond(panSpeed_);
                const double tiltRate = kTiltAxis.countsPerSecond(tiltSpeed_);
                if (p[0] == kAxisBoth) {
                    tilt_.run((p[1] >> 4) & 0x0F, tiltRate, now);
                    pan_.run(p[1] & 0x0F, panRate, now);
                } else if (p[0] == kAxisPan) {
                    pan_.run(p[1], panRate, now);
                } else {
                    tilt_.run(p[1], tiltRate, now);
                }
            }
            break;
        case 0x84:  // StopMotor
            if (!axisKnown(p[0])) {
                return fail();
            }
            if (carryOut) {
                if (isPan(p[0])) {
                    pan_.stop();
                    goal_ = 0;
                }
                if (isTilt(p[0])) {
                    tilt_.stop();
                    goal_ = 0;
                }
            }
            break;
        case 0x85:  // GetMotorSpeed
            if (p[0] == kAxisPan) {
                data[0] = static_cast<uint8_t>(panSpeed_);
            } else if (p[0] == kAxisTilt) {
                data[0] = static_cast<uint8_t>(tiltSpeed_);
            } else {
                return fail();
            }
            break;
        case 0x86:  // SetMotorSpeed: axis, level
            if (!axisKnown(p[0])) {
                return fail();
            }
            if (carryOut) {
                if (isPan(p[0])) {
                    panSpeed_ = p[1];
                }
                if (isTilt(p[0])) {
                    tiltSpeed_ = p[1];
                }
            }
            break;
        case 0x8B:  // GetPTZStatus
            data = statusLocked();
            break;
        case 0x8C:  // SetPTPos: extra, BE32 pan, BE32 tilt
            if (carryOut) {
                goal_ = 0;
                pan_.set(getBe32(p + 1));
                tilt_.set(getBe32(p + 5));
            }
            break;
        case 0x8E:  // SetUserHP: set (1) or clear (0)
            if (p[0] > 1) {
                return fail();
            }
            if (carryOut) {
                home_ = Position{pan_.position(), tilt_.position(), p[0] == 1};
            }
            break;
        case 0x8F:  // MoveUserHP
            if (carryOut && home_.stored) {
                travelLocked(kAxisBoth, home_.pan, home_.tilt, Travel::Goto, kReachedHome, now);
            }
            break;
        case 0x91:  // SetPresetPos: preset, set
            if (p[0] < 1 || p[0] > 16 || p[1] > 1) {
                return fail();
            }
            if (carryOut) {
                presets_[p[0] - 1u] = Position{pan_.position(), tilt_.position(), p[1] == 1};
            }
            break;
        case 0x92:  // MovePresetPos
            if (p[0] < 1 || p[0] > 16) {
                return fail();
            }
            if (carryOut && presets_[p[0] - 1u].stored) {
                const Position& preset = presets_[p[0] - 1u];
                travelLocked(kAxisBoth, preset.pan, preset.tilt, Travel::Goto, p[0], now);
            }
            break;
        case 0x95:  // GetAutoReturn
            data[0] = static_cast<uint8_t>(autoReturn_);
            break;
        case 0x96:  // SetAutoReturn
            if (carryOut) {
                autoReturn_ = p[0];
            }
            break;
        case 0x97:  // ExecAutoPan: mode, 8 bytes
            if (carryOut) {
                autoPanMode_ = p[0];
            }
            break;
        case 0x98:  // GetPTPos
            putBe32(data, 0, pan_.position());
            putBe32(data, 4, tilt_.position());
            break;
        case 0x99:  // GetPanTiltSyncMode
            data[0] = static_cast<uint8_t>(syncMode_);
            break;
        case 0x9A:  // SetPanTiltSyncMode
            if (carryOut) {
                syncMode_ = p[0];
            }
            break;
        case 0xF4: {  // EepRead: addrHi, addrLo, length
            const size_t address = (static_cast<size_t>(p[0]) << 8) | p[1];
            for (size_t i = 0; i < dataLength; ++i) {
                data[i] = memory_[(address + i) % memory_.size()];
            }
            break;
        }
        case 0xF5: {  // EepWrite: addrHi, addrLo, length, data
            if (payloadLength < 3 || payloadLength != 3u + p[2]) {
                return fail();
            }
            if (carryOut) {
                const size_t address = (static_cast<size_t>(p[0]) << 8) | p[1];
                for (size_t i = 0; i < p[2]; ++i) {
                    memory_[(address + i) % memory_.size()] = p[3 + i];
                }
            }
            break;
        }
        case 0xF6:  // EepBurn
            if (carryOut) {
                committed_ = memory_;
                ++commits_;
            }
            break;
        default:
            break;
    }
    return detail::makeResponse(code, kOk, data);
}

}  // namespace headsim
