// How a reading of the Windows joystick interface becomes the panel's JoyState. The interface
// reports each axis within the range the controller's capabilities give (calibrated, commonly
// 0 to 65535, but not always); the panel reads 0 to 65535 and takes only the very ends as full
// deflection, so each range's ends must land there exactly.
#pragma once

#include <array>
#include <cstdint>

#include "joystick/joy_layer.h"

struct WinmmAxis {
    uint32_t position = 0;
    uint32_t min = 0;
    uint32_t max = 0;
    // Z is there only when the capabilities say so; X and Y always are.
    bool present = true;
};

// `position` from min..max into 0..65535: min is 0, max is 65535, outside the range is clamped
// to its end. An axis that is not there, or whose range is empty, reads as centred.
int32_t ScaleAxis(const WinmmAxis& axis);

// Axes X, Y, Z scaled; buttons 1 to 12 from the bits 0 to 11 of `buttonMask` (bit set:
// kJoyButtonPressed).
JoyState StateFromReading(const std::array<WinmmAxis, kJoyAxisCount>& axes, uint32_t buttonMask);
