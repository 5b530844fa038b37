// The serial line: a tty opened exclusively in raw mode at 38400 baud 8N1, and timed transfers
// on it that wait with poll() against a monotonic deadline.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "error_state.h"
#include "transfer_result.h"

namespace velomux {

// Device that COM `portNumber` names: the `comN` entry of the port folder when there is one,
// otherwise /dev/ttyS(N-1). Empty for numbers below 1.
std::string SerialDevicePath(int32_t portNumber);

struct SerialPort {
    int fd = -1;
    // On a pseudo-terminal the transmit queue is the other end's unread input: clearing it after
    // a write would take back a frame the head has not read yet, so it is left alone.
    bool pseudoTerminal = false;
};

// Opens and configures the port. Returns fd -1 with class 2 and the errno of the failing step
// recorded in `errors` when that fails; nothing stays open then.
SerialPort OpenSerialPort(int32_t portNumber, ErrorState& errors);

// Every step runs even when an earlier one failed; each failure records class 2 in `errors`.
void CloseSerialPort(const SerialPort& port, ErrorState& errors);

// Discards both queues.
TransferResult PurgeSerialPort(const SerialPort& port);

// Writes `count` bytes and waits until they have left the driver, then clears the transmit queue.
TransferResult TimedSerialWrite(const SerialPort& port, const uint8_t* bytes, size_t count,
                                int limitMs);

// Gathers at least `atLeast` bytes within the limit, taking up to `room` bytes when more are
// already there; `received` tells how many arrived, also on failure.
TransferResult TimedSerialRead(const SerialPort& port, uint8_t* destination, size_t atLeast,
                               size_t room, int limitMs, size_t& received);

}  // namespace velomux
