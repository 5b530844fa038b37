// One reading of the game controller, as the poll hands it on: free of the layer that reads it.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int kJoyAxisCount = 3;     // X, Y, Z
inline constexpr int kJoyButtonCount = 12;  // buttons 1 to 12
inline constexpr int32_t kJoyAxisMin = 0;
inline constexpr int32_t kJoyAxisMax = 65535;
inline constexpr uint8_t kJoyButtonPressed = 0x80;

// Axis positions in 0..65535 with the centre near 32768, and one byte per button with bit 7 set
// while it is pressed.
struct JoyState {
    std::array<int32_t, kJoyAxisCount> axes{};
    std::array<uint8_t, kJoyButtonCount> rgbButtons{};
};
