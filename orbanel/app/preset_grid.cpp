#include "app/preset_grid.h"

namespace {

// The grid in the pixels of the panel's original font: the first frame's corner, the pitch of
// the frames, a bar's thickness and a button's size.
constexpr int kLeft = 9;
constexpr int kTop = 66;
constexpr int kPitchX = 69;
constexpr int kPitchY = 44;
constexpr int kBar = 3;
constexpr int kButtonWidth = 60;
constexpr int kButtonHeight = 37;

// The frame's corner, bar thicknesses and button size of `preset` at the font's size. Each is
// scaled on its own from the original numbers, so that rounding never adds up along a row.
struct Frame {
    int x;
    int y;
    int barX;
    int barY;
    int width;
    int height;
};

Frame FrameOf(const DialogUnits& units, int preset) {
    const int column = (preset - 1) % 4;
    const int row = (preset - 1) / 4;
    return {units.PixelX(kLeft + kPitchX * column),
            units.PixelY(kTop + kPitchY * row),
            units.PixelX(kBar),
            units.PixelY(kBar),
            units.PixelX(kButtonWidth),
            units.PixelY(kButtonHeight)};
}

}  // namespace

QRect PresetButtonRect(const DialogUnits& units, int preset) {
    const Frame f = FrameOf(units, preset);
    return QRect(f.x + f.barX, f.y + f.barY, f.width, f.height);
}

std::array<QRect, 4> PresetMarkerBars(const DialogUnits& units, int preset) {
    const Frame f = FrameOf(units, preset);
    const int outerWidth = 2 * f.barX + f.width;
    const int sideHeight = f.barY + f.height;
    return {QRect(f.x, f.y, outerWidth, f.barY), QRect(f.x, f.y + sideHeight, outerWidth, f.barY),
            QRect(f.x, f.y, f.barX, sideHeight),
            QRect(f.x + f.barX + f.width, f.y, f.barX, sideHeight)};
}

QSize PresetMarkerSize(const DialogUnits& units) {
    return QSize(2 * units.PixelX(kBar) + units.PixelX(kButtonWidth),
                 2 * units.PixelY(kBar) + units.PixelY(kButtonHeight));
}
