// What the tests on the private X server share: whether it runs, and the operator's keys and
// clicks sent through it.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

inline bool& X11AvailableFlag() {
    static bool available = false;
    return available;
}
inline void SetX11Available(bool available) {
    X11AvailableFlag() = available;
}
inline bool X11Available() {
    return X11AvailableFlag();
}

// Runs xdotool with `arguments` on the private display; true when it succeeded. The events are
// then queued at the X server, and reach the program as it processes its events.
inline bool Xdo(const QStringList& arguments) {
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}
