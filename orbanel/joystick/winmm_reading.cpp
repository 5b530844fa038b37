/*
 * Turns raw axis positions and a button mask into a JoyState: StateFromReading passes each axis
 * through ScaleAxis, and nothing is kept between calls.
 */
#include "joystick/winmm_reading.h"

namespace {

constexpr int32_t kAxisCentre = (kJoyAxisMax - kJoyAxisMin + 1) / 2;

}  // namespace

int32_t ScaleAxis(const WinmmAxis& axis) {
    // Past this test max is above min, so the span divided by below is never zero.
    if (!axis.present || axis.max <= axis.min) {
        return kAxisCentre;
    }
    if (axis.position <= axis.min) {
        return kJoyAxisMin;
    }
    if (axis.position >= axis.max) {
        return kJoyAxisMax;
    }
    // Rounded down, so that only the range's end reads as the end.
    const uint64_t span = uint64_t{axis.max} - axis.min;
    const uint64_t offset = uint64_t{axis.position} - axis.min;
    // The product needs 64 bits, as a wide range times 65535 overflows 32. In a range 0 to 1023,
    // position 512 gives 512 * 65535 / 1023 = 32799, and 1022 gives 65470.
    return kJoyAxisMin +
           static_cast<int32_t>(offset * static_cast<uint64_t>(kJoyAxisMax - kJoyAxisMin) / span);
}

JoyState StateFromReading(const std::array<WinmmAxis, kJoyAxisCount>& axes, uint32_t buttonMask) {
    JoyState state;
    for (size_t i = 0; i < axes.size(); ++i) {
        state.axes[i] = ScaleAxis(axes[i]);
    }
    for (size_t i = 0; i < state.rgbButtons.size(); ++i) {
        state.rgbButtons[i] = (buttonMask >> i & 1u) != 0 ? kJoyButtonPressed : uint8_t{0};
    }
    return state;
}
