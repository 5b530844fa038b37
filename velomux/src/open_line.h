// Opening the real lines. Each platform provides these over its own serial and socket calls;
// everything above them (exchange, commands, connection state) is shared.
#pragma once

#include <cstdint>
#include <memory>

#include "error_state.h"
#include "line.h"

namespace velomux {

// Opens COM `portNumber` exclusively with the head's line settings. Null, with class 2 and the
// system's error number recorded in `errors`, when that fails; nothing stays open then.
std::unique_ptr<Line> OpenSerialLine(int32_t portNumber, ErrorState& errors);

// Connects to a dotted IPv4 address within `limitMs`. Null, with class 2 and the system's error
// number recorded in `errors`, when that fails.
std::unique_ptr<Line> OpenTcpLine(const char* address, int32_t port, int limitMs,
                                  ErrorState& errors);

}  // namespace velomux
