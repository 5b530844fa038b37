// Parameter memory: read a run, write a run, commit. One call is one request, so a run must fit
// the 256-byte frames: a read's response is length + 8 bytes, a write's request length + 10.
#include "command_call.h"
#include "head_calls.h"

namespace velomux::calls {
namespace {

constexpr int32_t kMaxReadLength = 248;
constexpr int32_t kMaxWriteLength = 246;

bool LengthFits(int32_t length, int32_t max, const void* data) {
    return length >= 0 && length <= max && (length == 0 || data != nullptr);
}

}  // namespace

int32_t EepRead(LinkState& link, int32_t address, int32_t length, uint8_t* data) {
    const bool fits = LengthFits(length, kMaxReadLength, data);
    const auto count = static_cast<size_t>(fits ? length : 0);
    return CommandCall(0xF4, count)
        .Require(fits)
        .Byte(address >> 8)
        .Byte(address)
        .Byte(length)
        .Run(link, [&](const uint8_t* bytes) {
            for (size_t i = 0; i < count; ++i) {
                data[i] = bytes[i];
            }
        });
}

int32_t EepWrite(LinkState& link, int32_t address, int32_t length, const uint8_t* data) {
    const bool fits = LengthFits(length, kMaxWriteLength, data);
    const auto count = static_cast<size_t>(fits ? length : 0);
    return CommandCall(0xF5)
        .Require(fits)
        .Byte(address >> 8)
        .Byte(address)
        .Byte(length)
        .Bytes(data, count)
        .Run(link);
}

int32_t EepBurn(LinkState& link) {
    return CommandCall(0xF6).Run(link);
}

}  // namespace velomux::calls
