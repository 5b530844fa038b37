// Numeric control identifiers. Every control of a dialog carries the identifier its dialog
// template gives it, so code and tests can speak of 1000 or 1019 and find the widget.
#pragma once

#include <QString>
#include <QWidget>

class QPushButton;

// The framework's cancel command, which every dialog's EXIT button sends.
enum : int { IDC_EXIT = 2 };

// Tags `control` with `id`. Also names the object "ctl<id>", which makes it visible in debuggers
// and quick to find; the name must stay.
void SetControlId(QWidget* control, int id);
// The identifier of `control`, or -1 when it has none.
int ControlId(const QWidget* control);

// The control with `id` inside the window `root`. Child windows (dialogs owned by `root`) are not
// searched: their identifiers belong to their own templates.
QWidget* FindControlWidget(const QWidget* root, int id);

// A push button with `caption` inside `parent`, tagged with `id`.
QPushButton* AddPushButton(QWidget* parent, int id, const QString& caption);

template <class T>
T* FindControl(const QWidget* root, int id) {
    return qobject_cast<T*>(FindControlWidget(root, id));
}
