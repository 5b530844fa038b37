// Turns a response and the fault taken for its request into the steps a server performs:
// write these bytes, pause, close the line. The same plan serves the serial and the TCP server.
#pragma once

#include <chrono>
#include <vector>

#include "headsim.h"

namespace headsim::detail {

struct Step {
    enum class Kind { Write, Pause, Close };
    Kind kind;
    Bytes bytes;                         // Write
    std::chrono::milliseconds pause{0};  // Pause
};

std::vector<Step> planAnswer(const Head::Answer& answer);

}  // namespace headsim::detail
