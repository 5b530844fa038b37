// The LAN line: a TCP client socket to the head, with bounded sends and receives.
#pragma once

#include <cstddef>
#include <cstdint>

#include "error_state.h"
#include "transfer_result.h"

namespace velomux {

// Connects to a dotted IPv4 address within the transfer limit. Returns the socket, or -1 with
// class 2 and the errno recorded in `errors` (EINVAL for an address that is not dotted IPv4).
int TcpConnect(const char* address, int32_t port, int limitMs, ErrorState& errors);

void TcpClose(int fd);

// Throws away bytes left over from an earlier answer (a late or oversized response), so they are
// not taken for the start of the next one. Fails when the head has closed the connection, and
// runs out of time when bytes keep arriving for the whole limit.
TransferResult TcpDiscardPending(int fd, int limitMs);

TransferResult TcpSendAll(int fd, const uint8_t* bytes, size_t count, int limitMs);

// Gathers exactly `count` bytes within the limit; a closed connection is a failed call.
TransferResult TcpReceiveExactly(int fd, uint8_t* destination, size_t count, int limitMs);

}  // namespace velomux
