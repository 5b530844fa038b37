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

// A bar's thickness on each side, scaled on its own from the original numbers (as is every number
// here), so that rounding never adds up along a row.
int BarX(const DialogUnits& units) {
    return units.PixelX(kBar);
}
int BarY(const DialogUnits& units) {
    return units.PixelY(kBar);
}

}  // namespace

QRect PresetCell(const DialogUnits& units, int preset) {
    const int column = (preset - 1) % 4;
    const int row = (preset - 1) / 4;
    const QSize size = PresetMarkerSize(units);
    return QRect(QPoint(units.PixelX(kLeft + kPitchX * column), units.PixelY(kTop + kPitchY * row)),
                 size);
}

QRect PresetButtonRect(const DialogUnits& units, int preset) {
    const int barX = BarX(units);
    const int barY = BarY(units);
    return PresetCell(units, preset).adjusted(barX, barY, -barX, -barY);
}

std::array<QRect, 4> PresetMarkerBars(const DialogUnits& units, int preset) {
    const QRect cell = PresetCell(units, preset);
    const int barX = BarX(units);
    const int barY = BarY(units);
    const int sideHeight = cell.height() - barY;
    return {QRect(cell.x(), cell.y(), cell.width(), barY),
            QRect(cell.x(), cell.y() + sideHeight, cell.width(), barY),
            QRect(cell.x(), cell.y(), barX, sideHeight),
            QRect(cell.x() + cell.width() - barX, cell.y(), barX, sideHeight)};
}

QSize PresetMarkerSize(const DialogUnits& units) {
    return QSize(2 * BarX(units) + units.PixelX(kButtonWidth),
                 2 * BarY(units) + units.PixelY(kButtonHeight));
}
