// What ends the panel from outside its window, each handled as EXIT is (a held motion stopped,
// tilt then pan, then the link closed). On Linux: every ending signal a program can catch, and
// the panel's window destroyed by another program; on Windows: the end of the session. And on
// both, a program ended through exit() from inside its loop (the toolkit does so when the display
// goes away): no window works any more, so only the stops go out and the link closes. On Linux
// the signals that suspend the program (Ctrl+Z) stop a held motion before it stands still.
// One file per platform (ending_watch_posix.cpp, ending_watch_windows.cpp) beside the shared part.
#pragma once

#include <QObject>

#include <memory>

class CZandorDlg;

class CEndingWatch : public QObject {
    Q_OBJECT

  public:
    // Watches for `panel`, which must outlive the watch, from now until the watch is destroyed.
    explicit CEndingWatch(CZandorDlg* panel);
    ~CEndingWatch() override;
    CEndingWatch(const CEndingWatch&) = delete;
    CEndingWatch& operator=(const CEndingWatch&) = delete;

  private:
    // Ends the panel as its EXIT does; later endings find it ended.
    void EndPanel();
    // From the first link opened on: an exit() that ends the program under a held motion stops it.
    void ArmExitStops();
    void DisarmExitStops();

    struct Platform;
    CZandorDlg* m_pPanel;
    std::unique_ptr<Platform> m_platform;
    bool m_bEnded = false;
};

// Once the program has ended tidily after a signal: ends it by that signal, as its sender
// expects. Returns when no signal ended it.
void EndByCaughtSignal();
