// The head's command set: for each command code the lengths of its request payload and response
// data, and the handler that answers it. The engine (engine.cpp) checks the frame and the payload
// length against the table before a handler runs, and builds the response from what it returns.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "head.h"

namespace headsim {

struct Head::Commands {
    // One request as its handler sees it.
    struct Call {
        const uint8_t* payload;  // of the length the table asks for, unless that is kAnyPayload
        size_t payloadLength;
        Bytes& data;                  // the response data, zeroed, of the command's length
        bool carryOut;                // change the head's state; else only answer
        MotionClock::time_point now;  // the moment both axes were settled to
    };
    // Fills `call.data` and, when `call.carryOut` is set, changes the head's state. False refuses
    // an argument the head cannot take: status 1 with zeroed data, the state as it was.
    using Handler = bool (*)(Head& head, Call& call);

    static constexpr int kAnyPayload = -1;       // the handler checks the payload's length
    static constexpr int kRequestedLength = -1;  // data: as many bytes as the request asks for

    struct Entry {
        uint8_t code;
        int payload;  // request payload length, or kAnyPayload
        int data;     // response data length, or kRequestedLength
        Handler handler;
    };

    // Every command the head knows, in order of their codes.
    static const std::array<Entry, 26> kTable;

    // The entry of `code`, or nullptr for a code the head does not know.
    static const Entry* find(uint8_t code);

    // System.
    static bool getSystemInfo(Head& head, Call& call);
    static bool getSystemSettingInfo(Head& head, Call& call);
    static bool setIrControl(Head& head, Call& call);
    static bool execInitialize(Head& head, Call& call);

    // Single-axis motion.
    static bool execMotorHP(Head& head, Call& call);
    static bool setMotorPos(Head& head, Call& call);
    static bool getMotorPos(Head& head, Call& call);
    static bool actMotor(Head& head, Call& call);
    static bool stopMotor(Head& head, Call& call);
    static bool getMotorSpeed(Head& head, Call& call);
    static bool setMotorSpeed(Head& head, Call& call);

    // Pan and tilt together.
    static bool getPTZStatus(Head& head, Call& call);
    static bool setPTPos(Head& head, Call& call);
    static bool getPTPos(Head& head, Call& call);
    static bool getPanTiltSyncMode(Head& head, Call& call);
    static bool setPanTiltSyncMode(Head& head, Call& call);

    // Home position and presets.
    static bool setUserHP(Head& head, Call& call);
    static bool moveUserHP(Head& head, Call& call);
    static bool setPresetPos(Head& head, Call& call);
    static bool movePresetPos(Head& head, Call& call);

    // Automatic motion.
    static bool getAutoReturn(Head& head, Call& call);
    static bool setAutoReturn(Head& head, Call& call);
    static bool execAutoPan(Head& head, Call& call);

    // Parameter memory.
    static bool eepRead(Head& head, Call& call);
    static bool eepWrite(Head& head, Call& call);
    static bool eepBurn(Head& head, Call& call);
};

}  // namespace headsim
