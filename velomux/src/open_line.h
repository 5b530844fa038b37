// Opening the real lines. Each platform provides these over its own serial and socket calls;
// everything above them (exchange, commands, connection state) is shared.
#pragma once

#include <cstdint>
#include <memory>

#include "line.h"

namespace velomux {

// Opens COM `portNumber` exclusively with the head's line settings. Null, with class 2 and the
// system's error number recorded, when that fails; nothing stays open then.
std::unique_ptr<Line> OpenSerialLine(int32_t portNumber);

// Connects to a dotted IPv4 address within `limitMs`. Null, with class 2 and the system's error
// number recorded, when that fails.
std::unique_ptr<Line> OpenTcpLine(const char* address, int32_t port, int limitMs);

}  // namespace velomux
