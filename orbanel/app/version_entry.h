// The version entry, "バージョン情報 Zandor(&A)..." (command 0x10 after a separator), where each
// platform's operator looks for it: on Windows in the window's system menu (Alt+Space or the
// title bar's icon), which the window manager of a Linux desktop keeps to itself; there it is the
// panel's context menu. One file per platform (version_entry_posix.cpp, version_entry_windows.cpp).
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QWidget;

inline constexpr int kSysCommandAbout = 0x10;

// The entry's text (string 101).
QString VersionEntryText();

// Adds the entry to `window` (a top-level window) for as long as it lives. Choosing it calls
// `chosen` with the command, or, where the system menu carries it, sends the window the command
// that VersionEntryCommand() finds in its native events.
void AddVersionEntry(QWidget* window, const std::function<void(int command)>& chosen);

// The command of the entry (kSysCommandAbout with the system's bits) when the window's native
// event `message` of type `eventType` is its choice in the system menu; 0 for any other event.
int VersionEntryCommand(const QByteArray& eventType, const void* message);
