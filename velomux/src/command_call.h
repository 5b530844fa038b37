// One command as every export and every head handle runs it: open test, argument test, then
// build, exchange, check and decode inside the head's lock. Outputs are touched only by the
// decoder, after every check passed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "link_state.h"

namespace velomux {

class CommandCall {
  public:
    // `dataLength` is the number of data bytes the head's response carries for this command.
    explicit CommandCall(uint8_t code, size_t dataLength = 0) : code_(code), data_(dataLength) {}

    CommandCall& Byte(int32_t value);  // the low eight bits
    CommandCall& Be32(int32_t value);  // most significant byte first
    CommandCall& Bytes(const uint8_t* bytes, size_t count);
    CommandCall& Zeros(size_t count);
    // The export's own argument check; a failed one returns 2 once a connection is open.
    CommandCall& Require(bool argumentsOk);

    int32_t Run(LinkState& link) const;
    int32_t Run(LinkState& link, const std::function<void(const uint8_t* data)>& decode) const;

  private:
    static constexpr size_t kMaxPayload = 249;
    uint8_t code_;
    size_t data_;
    std::array<uint8_t, kMaxPayload> payload_{};
    size_t payloadLength_ = 0;
    bool argumentsOk_ = true;
};

// Reads a signed 32-bit value sent most significant byte first.
int32_t ReadBe32(const uint8_t* bytes);

}  // namespace velomux
