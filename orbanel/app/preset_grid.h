// Where the panel's sixteen preset buttons and the red marker that frames the last recalled one
// stand. The panel draws them on a pixel grid of its own (four buttons a row, a 3-pixel bar on each
// side of a button), which grows with the dialog's font as its dialog units do.
#pragma once

#include "common/dialog_units.h"

#include <QRect>
#include <QSize>

#include <array>

// The cell of `preset` (1 to 16): its button with the marker's bars around it. Everything below
// is cut from the cell, so the marker frames the button exactly.
QRect PresetCell(const DialogUnits& units, int preset);
// The button of `preset`: the cell without the bars.
QRect PresetButtonRect(const DialogUnits& units, int preset);
// The marker's top, bottom, left and right bars along the edges of the cell of `preset`.
std::array<QRect, 4> PresetMarkerBars(const DialogUnits& units, int preset);
// The size of the red picture each bar shows a part of: one cell.
QSize PresetMarkerSize(const DialogUnits& units);
