// Test-only controls of the link library. Available in the static build (velomux_static) that
// the tests link; the shared library does not export them.
#pragma once

#include <cstdint>
#include <vector>

namespace velomux::testing {

// Every transfer limit of the library (5000 ms in the product) becomes `ms` milliseconds.
void SetTransferLimitMs(int ms);
// Back to the product's limit.
void ResetTransferLimit();
int TransferLimitMs();

// How the library talks on a replay line: as on the serial line (acceptance byte, purges,
// resends, re-reads) or as over TCP.
enum class ReplayFraming { Serial, Lan };

// Opens the library's connection on an in-memory line instead of a device, so that any answer
// can be fed to the exchange without a head and without waiting.
//
// The answer comes in `bursts`. Each burst is followed by a silence that outlasts every limit:
// a read that needs more than is left of the current burst fails for lack of time at once, and
// the next read starts on the next burst. A purge throws away the rest of a burst that has begun
// to arrive. After the last burst the line stays silent, or hangs up when `hangUpAtEnd`.
// Everything the library writes is taken and dropped.
//
// Returns 1 (nothing changes) when a connection is already open, else 0. PTZ_DevClose ends it.
int32_t OpenReplayLine(ReplayFraming framing, std::vector<std::vector<uint8_t>> bursts,
                       bool hangUpAtEnd);

}  // namespace velomux::testing
