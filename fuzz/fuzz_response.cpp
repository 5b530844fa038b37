// Feeds arbitrary bytes to the library as the head's answer to one command, once over each
// framing, and checks what the caller can see: the result, the outputs and the error state.
//
// Input: byte 0 picks the command, byte 1 is its argument (address, axis, length, ...), bit 0 of
// byte 2 makes the line hang up once the answer is over. The rest is the answer as bursts (see
// velomux::testing::OpenReplayLine): a length byte, then that many bytes; length 0 takes all
// that is left, for bursts longer than 255 bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "velomux.h"
#include "velomux_testing.h"

namespace {

using velomux::testing::ReplayFraming;
using Burst = std::vector<uint8_t>;

constexpr uint8_t kUntouched = 0xA7;

struct Answer {
    uint8_t command = 0;
    uint8_t argument = 0;
    bool hangUp = false;
    std::vector<Burst> bursts;
};

Answer Parse(const uint8_t* data, size_t size) {
    Answer answer;
    size_t at = 0;
    answer.command = at < size ? data[at++] : 0;
    answer.argument = at < size ? data[at++] : 0;
    answer.hangUp = at < size && (data[at++] & 1) != 0;
    while (at < size) {
        const size_t length = data[at++];
        const size_t count = length != 0 && length < size - at ? length : size - at;
        answer.bursts.emplace_back(data + at, data + at + count);
        at += count;
    }
    return answer;
}

// Everything a command may write, filled with kUntouched before the call. Parameter memory
// buffers are allocated at their exact length so that an overrun hits the sanitizer.
struct Outputs {
    explicit Outputs(size_t memoryLength) : memory(memoryLength, kUntouched) {
        std::memset(&fixed, kUntouched, sizeof fixed);
    }
    struct {
        PtzSystemInfo system;
        PtzSystemSettingInfo setting;
        PtzStatusFlags status;
        int32_t first;
        int32_t second;
    } fixed;
    std::vector<uint8_t> memory;
};

size_t ReadLength(uint8_t argument) {
    return argument % 249u;  // 0..248, every length the library takes
}
size_t WriteLength(uint8_t argument) {
    return argument % 247u;  // 0..246
}

// Runs command `index` (taken modulo the count) with arguments from `a`; every argument is one
// the library accepts, so the result can only be 0 or 1.
int32_t RunCommand(uint8_t index, uint8_t a, Outputs& out) {
    auto& f = out.fixed;
    const int32_t address = (a << 8) | (a ^ 0x5A);
    const int32_t value = static_cast<int32_t>(a * 0x01010101u);
    switch (index % 26) {
        case 0:
            return PTZ_GetSystemInfo(&f.system);
        case 1:
            return PTZ_GetSystemSettingInfo(&f.setting);
        case 2:
            return PTZ_SetIrControl(a & 1);
        case 3:
            return PTZ_ExecInitialize();
        case 4:
            return PTZ_ExecMotorHP(a);
        case 5:
            return PTZ_SetMotorPos(a, a, value);
        case 6:
            return PTZ_GetMotorPos(a, &f.first);
        case 7:
            return PTZ_ActMotor(a, a);
        case 8:
            return PTZ_StopMotor(a);
        case 9:
            return PTZ_GetMotorSpeed((a & 1) != 0 ? PTZ_AXIS_PAN : PTZ_AXIS_TILT, &f.first);
        case 10:
            return PTZ_SetMotorSpeed(a, a);
        case 11:
            return PTZ_SetUserHP(a & 1);
        case 12:
            return PTZ_MoveUserHP();
        case 13:
            return PTZ_SetPresetPos(a % 16 + 1, a & 1);
        case 14:
            return PTZ_MovePresetPos(a % 16 + 1);
        case 15:
            return PTZ_GetAutoReturn(&f.first);
        case 16:
            return PTZ_SetAutoReturn(a);
        case 17:
            return PTZ_ExecAutoPan((a & 1) * 2, 5, 6);
        case 18:
            return PTZ_GetPTZStatus(&f.status);
        case 19:
            return PTZ_SetPTPos(a, value, ~value);
        case 20:
            return PTZ_GetPTPos(&f.first, &f.second);
        case 21:
            return PTZ_GetPanTiltSyncMode(&f.first);
        case 22:
            return PTZ_SetPanTiltSyncMode(a & 1);
        case 23:
            return PTZ_EepRead(address, static_cast<int32_t>(out.memory.size()), out.memory.data());
        case 24:
            return PTZ_EepWrite(address, static_cast<int32_t>(out.memory.size()),
                                out.memory.data());
        default:
            return PTZ_EepBurn();
    }
}

size_t MemoryLength(uint8_t command, uint8_t argument) {
    switch (command % 26) {
        case 23:
            return ReadLength(argument);
        case 24:
            return WriteLength(argument);
        default:
            return 0;
    }
}

[[noreturn]] void Fault(const char* what, ReplayFraming framing, uint8_t command) {
    std::fprintf(stderr, "%s (command %d, %s framing)\n", what, command % 26,
                 framing == ReplayFraming::Serial ? "serial" : "LAN");
    std::abort();
}

// The errors each framing can record on this line. The replay line's writes and purges never
// fail, so a system call failure can only be the hang-up.
bool ErrorBelongsToFailure(int32_t errorClass, int32_t code, ReplayFraming framing, bool hangUp) {
    if (errorClass == PTZ_CLASS_RESPONSE) {
        return code >= PTZ_ERR_BAD_MARK && code <= PTZ_ERR_BAD_CHECKSUM;
    }
    if (errorClass != PTZ_CLASS_EXCHANGE) {
        return false;
    }
    switch (code) {
        case PTZ_ERR_TIMEOUT:
            return true;
        case PTZ_ERR_SYSCALL:
            return hangUp;
        case PTZ_ERR_REFUSED:
        case PTZ_ERR_BAD_ACCEPT:
            return framing == ReplayFraming::Serial;
        default:
            return false;
    }
}

bool ZeroTerminatedVersion(const char (&field)[16]) {
    // 13 bytes of text from the head, then zeros the library adds.
    return field[13] == 0 && field[14] == 0 && field[15] == 0;
}

void CheckSuccess(uint8_t command, const Outputs& out, ReplayFraming framing) {
    const auto& f = out.fixed;
    switch (command % 26) {
        case 0: {
            const PtzSystemInfo& s = f.system;
            static const char kZeros[16] = {};
            if (!ZeroTerminatedVersion(s.mainVersion) || !ZeroTerminatedVersion(s.panVersion) ||
                !ZeroTerminatedVersion(s.tiltVersion) ||
                std::memcmp(s.reserved, kZeros, sizeof kZeros) != 0) {
                Fault("system info not zero-terminated or reserved bytes set", framing, command);
            }
            break;
        }
        case 18:
            for (int32_t flag : f.status.flag) {
                if (flag != 0 && flag != 1) {
                    Fault("status flag other than 0 or 1", framing, command);
                }
            }
            break;
        case 9:
        case 15:
        case 21:
            if (f.first < 0 || f.first > 255) {
                Fault("byte output outside 0..255", framing, command);
            }
            break;
        default:
            break;
    }
}

void RunOnce(const Answer& answer, ReplayFraming framing) {
    if (velomux::testing::OpenReplayLine(framing, answer.bursts, answer.hangUp) != 0) {
        Fault("replay line did not open", framing, answer.command);
    }
    Outputs out(MemoryLength(answer.command, answer.argument));
    const Outputs before = out;
    int32_t classBefore = 0;
    int32_t codeBefore = 0;
    PTZ_GetLastError(&classBefore, &codeBefore);

    const int32_t result = RunCommand(answer.command, answer.argument, out);

    int32_t errorClass = 0;
    int32_t code = 0;
    PTZ_GetLastError(&errorClass, &code);
    if (result == 0) {
        if (errorClass != classBefore || code != codeBefore) {
            Fault("a success changed the error state", framing, answer.command);
        }
        CheckSuccess(answer.command, out, framing);
    } else if (result == 1) {
        if (std::memcmp(&out.fixed, &before.fixed, sizeof out.fixed) != 0 ||
            out.memory != before.memory) {
            Fault("a failed call wrote its outputs", framing, answer.command);
        }
        if (!ErrorBelongsToFailure(errorClass, code, framing, answer.hangUp)) {
            std::fprintf(stderr, "error state {%d, %d}\n", errorClass, code);
            Fault("the error state after a failure names no failure of this line", framing,
                  answer.command);
        }
    } else {
        Fault("result other than 0 or 1 for accepted arguments", framing, answer.command);
    }
    if (PTZ_DevClose() != 0) {
        Fault("close failed", framing, answer.command);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Answer answer = Parse(data, size);
    RunOnce(answer, ReplayFraming::Serial);
    RunOnce(answer, ReplayFraming::Lan);
    return 0;
}
