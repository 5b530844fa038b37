// The serial line's exclusive use as seen from the head's side of its pseudo-terminal.
#pragma once

#include <chrono>

namespace headsim::detail {

// How often the head looks for a client that died holding the line.
inline constexpr std::chrono::milliseconds kDeadClientCheck{100};

// A client that dies (killed, crashed) never clears the terminal's exclusive flag, and the head
// keeps the terminal alive, so the flag would lock out every later client until the head
// restarts. Clears the flag when no client holds the line's lock any more: a client that closes
// normally clears the flag before it lets go of the lock, so a set flag without a lock holder
// belongs to a dead one. `slave` is the head's own descriptor of the terminal.
void releaseDeadClient(int slave);

}  // namespace headsim::detail
