// Whether every window of the panel shows its texts whole: each window is built as the operator
// opens it, and every caption is measured against the room its control's style leaves for it.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

// What does not fit in `window` and its visible children, one line per control ("PAN SPEED":
// 64 > 60 wide): a caption wider or taller than the room its control gives it, a single-line
// field or list whose text area is shorter than its font's height or narrower than the longest
// text it takes.
QStringList UnfitControls(const QWidget& window);

// Builds and shows each window of the panel in turn (the main panel, CONNECTION SELECT, PRESET
// and its label question, AUTO PILOT, JOY STICK, each page of OTHER SETTING, the version
// dialog), calls `visit` with its name while it is shown, then closes it. Nothing here speaks to
// a head: the windows are laid out, not used.
void ForEachPanelWindow(const std::function<void(const QString& name, QWidget& window)>& visit);
