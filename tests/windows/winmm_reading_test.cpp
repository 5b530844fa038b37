// A reading of the Windows joystick interface as the panel sees it: each axis's range from the
// capabilities onto 0..65535 with only its ends at the ends (the panel starts a motion at exactly
// 0 or 65535 and stops it in 32256..33024), and the button mask as bytes with bit 7.
#include <gtest/gtest.h>

#include <cstdint>

#include "joystick/winmm_reading.h"

namespace {

// Each `axis` gives the reading, the range's minimum, its maximum, and whether the axis is there,
// in that order.
struct AxisCase {
    const char* what;
    WinmmAxis axis;
    int32_t scaled;
};

constexpr uint32_t kMost = 0xFFFFFFFF;

const AxisCase kAxes[] = {
    {"the usual range's minimum", {0, 0, 65535, true}, 0},
    {"the usual range's maximum", {65535, 0, 65535, true}, 65535},
    {"the usual range's centre", {32768, 0, 65535, true}, 32768},
    {"one short of the usual range's end", {65534, 0, 65535, true}, 65534},
    {"a small range's minimum", {100, 100, 1123, true}, 0},
    {"a small range's maximum", {1123, 100, 1123, true}, 65535},
    {"one short of a small range's end", {1122, 100, 1123, true}, 65470},
    {"one past a small range's start", {101, 100, 1123, true}, 64},
    {"a small range's centre", {612, 100, 1123, true}, 32799},
    {"below the range", {50, 100, 1123, true}, 0},
    {"beyond the range", {5000, 100, 1123, true}, 65535},
    {"the widest range's end", {kMost, 0, kMost, true}, 65535},
    {"one short of the widest range's end", {kMost - 1, 0, kMost, true}, 65534},
    {"an empty range", {7, 7, 7, true}, 32768},
    {"a reversed range", {7, 9, 3, true}, 32768},
    {"an axis that is not there, at an end of its range", {0, 0, 65535, false}, 32768},
};

TEST(WinmmReading, EachRangeEndsAtTheEndsOfThePanelsRange) {
    for (const AxisCase& c : kAxes) {
        EXPECT_EQ(ScaleAxis(c.axis), c.scaled) << c.what;
    }
}

// The middle axis tells a shared range from its own: 255 is the end of 0..255, but would scale to
// 255 in the first axis's range.
TEST(WinmmReading, AxesAreScaledEachWithItsOwnRange) {
    const JoyState state = StateFromReading(
        {WinmmAxis{0, 0, 65535, true}, WinmmAxis{255, 0, 255, true}, WinmmAxis{0, 0, 0, false}}, 0);
    EXPECT_EQ(state.axes[0], 0);
    EXPECT_EQ(state.axes[1], 65535);
    EXPECT_EQ(state.axes[2], 32768);
}

struct ButtonCase {
    const char* what;
    uint32_t mask;
    std::array<uint8_t, kJoyButtonCount> bytes;
};

constexpr uint8_t P = kJoyButtonPressed;

// Bit n of the mask belongs to byte n: 0x802 has bits 1 and 11 set, so the second and the twelfth
// byte are pressed.
const ButtonCase kButtons[] = {
    {"none", 0, {}},
    {"button 1", 0x001, {P, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"buttons 2 and 12", 0x802, {0, P, 0, 0, 0, 0, 0, 0, 0, 0, 0, P}},
    {"button 13 and beyond, which the panel has no use for", 0xFFFFF000, {}},
    {"all", kMost, {P, P, P, P, P, P, P, P, P, P, P, P}},
};

TEST(WinmmReading, TheButtonMaskBecomesOneByteWithBit7PerButton) {
    const WinmmAxis centred{32768, 0, 65535, true};
    for (const ButtonCase& c : kButtons) {
        EXPECT_EQ(StateFromReading({centred, centred, centred}, c.mask).rgbButtons, c.bytes)
            << c.what;
    }
}

}  // namespace
