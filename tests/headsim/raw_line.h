// Raw bytes for the simulator's own tests: frames built by hand and timed reads and writes on a
// descriptor. Deliberately independent of the simulator's code.
#pragma once

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "frame.h"

namespace headsim_test {

using headsim::Bytes;
using std::chrono::milliseconds;

Bytes Hex(std::initializer_list<int> bytes);
// 02 80 00 code P payload 03 xor
Bytes Request(uint8_t code, const Bytes& payload = {});
// 02 40 00 code status 00 data 00 xor
Bytes Response(uint8_t code, uint8_t status, const Bytes& data = {});

// Opens a pseudo-terminal slave as the library would (raw, non-blocking). -1 on failure.
int OpenSerial(const std::string& path);
void WriteAll(int fd, const Bytes& bytes);
// Reads until `count` bytes have arrived or `limit` has passed; returns what arrived.
Bytes ReadBytes(int fd, size_t count, milliseconds limit);
// Reads whatever arrives until nothing more comes for `quiet`.
Bytes ReadUntilQuiet(int fd, milliseconds quiet);
// Connects to 127.0.0.1:port (blocking socket, TCP_NODELAY). -1 on failure.
int ConnectLoopback(uint16_t port);
// True when reading `fd` reports end of stream or a hang-up within `limit`.
bool SeesHangUp(int fd, milliseconds limit);

}  // namespace headsim_test
