// Names for assistive tools and test tools, and tooltips with each button's key: the pad's
// arrows are named by their direction ("UP-LEFT" … "DOWN-RIGHT"), the preset buttons by their
// number and label.
#pragma once

#include <QString>

class QAbstractButton;
class QWidget;

// Names the eight arrows and HOME of the pad inside `panel`.
void NamePadButtons(QWidget* panel);
// Names the button of preset n (1..16) after its number and `label` (empty: none).
void NamePresetButton(QAbstractButton* button, int preset, const QString& label);
