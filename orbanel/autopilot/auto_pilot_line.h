// The head's auto pilot program table: sixteen lines of three bytes, stored where they stand
// (an empty line between used ones stays there), with no header, count or checksum.
#pragma once

#include "common/param_memory.h"

#include <cstdint>

struct AutoPilotLine {
    uint8_t preset;  // 0: empty line; 1..16: the preset to go to
    uint8_t wait;    // seconds
    uint8_t speed;   // speed level 1..4 on a line with a preset
};

static_assert(sizeof(AutoPilotLine) == kAutoPilotLineSize);
