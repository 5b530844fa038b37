// Parameter memory: read a run, write a run, commit. One call is one request, so a run must fit
// the 256-byte frames: a read's response is length + 8 bytes, a write's request length + 10.
#include "command_call.h"
#include "velomux.h"

using velomux::CommandCall;

namespace {

constexpr int32_t kMaxReadLength = 248;
constexpr int32_t kMaxWriteLength = 246;

bool LengthFits(int32_t length, int32_t max, const void* data) {
    return length >= 0 && length <= max && (length == 0 || data != nullptr);
}

}  // namespace

extern "C" {

int32_t VELOMUX_CALL PTZ_EepRead(int32_t address, int32_t length, uint8_t* data) {
    const bool fits = LengthFits(length, kMaxReadLength, data);
    const auto count = static_cast<size_t>(fits ? length : 0);
    return CommandCall(0xF4, count)
        .Require(fits)
        .Byte(address >> 8)
        .Byte(address)
        .Byte(length)
        .Run([&](const uint8_t* bytes) {
            for (size_t i = 0; i < count; ++i) {
                data[i] = bytes[i];
            }
        });
}

int32_t VELOMUX_CALL PTZ_EepWrite(int32_t address, int32_t length, const uint8_t* data) {
    const bool fits = LengthFits(length, kMaxWriteLength, data);
    const auto count = static_cast<size_t>(fits ? length : 0);
    return CommandCall(0xF5)
        .Require(fits)
        .Byte(address >> 8)
        .Byte(address)
        .Byte(length)
        .Bytes(data, count)
        .Run();
}

int32_t VELOMUX_CALL PTZ_EepBurn(void) {
    return CommandCall(0xF6).Run();
}

}  // extern "C"
