// The byte channel an exchange runs over: the serial port, the TCP socket, or an in-memory line
// that tests feed. The exchange owns the framing; a line only moves bytes within limits.
#pragma once

#include <cstddef>
#include <cstdint>

#include "error_state.h"
#include "transfer_result.h"

namespace velomux {

class Line {
  public:
    virtual ~Line() = default;

    // Throws away whatever is already waiting, so that late bytes of an earlier answer are not
    // taken for the start of the next one. A line that keeps delivering bytes is given up on
    // once the limit has passed.
    virtual TransferResult Purge(int limitMs) = 0;

    // Hands all `count` bytes to the line within the limit.
    virtual TransferResult Write(const uint8_t* bytes, size_t count, int limitMs) = 0;

    // Gathers at least `atLeast` bytes within the limit, taking up to `room` when more are
    // already there; on success `received` tells how many were taken.
    virtual TransferResult Read(uint8_t* destination, size_t atLeast, size_t room, int limitMs,
                                size_t& received) = 0;

    // Releases the device. Failures are recorded in `errors`, never returned: closing always
    // succeeds.
    virtual void Close(ErrorState& errors) = 0;
};

}  // namespace velomux
