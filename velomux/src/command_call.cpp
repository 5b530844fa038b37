/*
 * Gathers a command's payload by chained calls, then frames and sends it in Run. The chain touches
 * only the object itself, so nothing reaches the line before Run, and Run leaves the object
 * unchanged.
 */
#include "command_call.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "checksum.h"
#include "exchange.h"
#include "link_state.h"
#include "velomux.h"

namespace velomux {
namespace {

constexpr uint8_t kStx = 0x02;
constexpr uint8_t kRequestMark = 0x80;
constexpr uint8_t kEtx = 0x03;
constexpr size_t kFrameOverhead = 7;  // STX, mark, 0, code, length, ETX, checksum

}  // namespace

CommandCall& CommandCall::Byte(int32_t value) {
    payload_[payloadLength_++] = static_cast<uint8_t>(value & 0xFF);
    return *this;
}

// Going through unsigned keeps the shifts well defined for negatives: -2 becomes FF FF FF FE.
CommandCall& CommandCall::Be32(int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    for (int shift = 24; shift >= 0; shift -= 8) {
        payload_[payloadLength_++] = static_cast<uint8_t>((bits >> shift) & 0xFF);
    }
    return *this;
}

CommandCall& CommandCall::Bytes(const uint8_t* bytes, size_t count) {
    // memcpy must not be given a null pointer, even for zero bytes, so an empty range skips it.
    if (count > 0) {
        std::memcpy(payload_.data() + payloadLength_, bytes, count);
        payloadLength_ += count;
    }
    return *this;
}

CommandCall& CommandCall::Zeros(size_t count) {
    payloadLength_ += count;  // the payload starts zero-filled
    return *this;
}

CommandCall& CommandCall::Require(bool argumentsOk) {
    // One failed check sticks, whatever later checks in the chain say.
    argumentsOk_ = argumentsOk_ && argumentsOk;
    return *this;
}

int32_t CommandCall::Run(LinkState& link) const {
    return Run(link, nullptr);
}

int32_t CommandCall::Run(LinkState& link,
                         const std::function<void(const uint8_t* data)>& decode) const {
    // Tested before the arguments, so a closed head gives 1 even when an argument is bad too.
    if (link.mode.load() == Mode::Closed) {
        return PTZ_FAILED;
    }
    if (!argumentsOk_) {
        return PTZ_BAD_ARGUMENT;
    }
    const FairGuard guard(link.lock);
    if (link.mode.load() == Mode::Closed) {
        return PTZ_FAILED;  // closed by another thread while this one waited for the lock
    }

    FrameBuffer request{};
    request[0] = kStx;
    request[1] = kRequestMark;
    request[2] = 0x00;
    request[3] = code_;
    request[4] = static_cast<uint8_t>(payloadLength_);
    std::copy_n(payload_.begin(), payloadLength_, request.begin() + 5);
    request[5 + payloadLength_] = kEtx;
    // Covers everything from STX to ETX: code 0x19 without payload gives 02 80 00 19 00 03 and
    // checksum 98.
    request[6 + payloadLength_] = Checksum(request.data(), 6 + payloadLength_);

    FrameBuffer response{};
    // One acceptance byte comes before the frame. With 4 data bytes the answer is 12 long: data at
    // 6 to 9, checksum at 11.
    const std::span<uint8_t> answer(response.data(), 1 + kFrameOverhead + data_);
    if (!ExchangeFrame(*link.line, link.mode.load(),
                       std::span(request.data(), kFrameOverhead + payloadLength_), answer,
                       link.errors) ||
        !CheckResponse(answer, code_, link.errors)) {
        return PTZ_FAILED;
    }
    if (decode) {
        decode(response.data() + 6);
    }
    return PTZ_OK;
}

int32_t ReadBe32(const uint8_t* bytes) {
    // Widened before shifting, because a top byte of 0x80 or more would not fit a signed int.
    const uint32_t value = (static_cast<uint32_t>(bytes[0]) << 24) |
                           (static_cast<uint32_t>(bytes[1]) << 16) |
                           (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3];
    return static_cast<int32_t>(value);
}

}  // namespace velomux
