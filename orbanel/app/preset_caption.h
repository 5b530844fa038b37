// The caption of a preset button on the panel: the preset number, with the preset's label on a
// second line when it has one.
#pragma once

#include <QString>

class QPushButton;

// Sets the caption of `button` for preset `preset` with `label` (empty for none). A label too
// wide for the button is drawn in a smaller font, and cut with an ellipsis only when even the
// smallest readable size cannot hold it; the button keeps its size.
void SetPresetCaption(QPushButton* button, int preset, const QString& label);
