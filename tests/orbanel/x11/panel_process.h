// The panel program itself, started as the operator starts it, on an X server of the test's
// choosing, and driven there through xdotool: what ends a real process (a signal, its window or
// its display taken away) can only be tried on one.
#pragma once

#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>

#include <string>

class PanelProcess {
  public:
    // On the X server `display`, with the environment of the test (its HOME, its port folder)
    // and the link library's trace written to `trace`.
    PanelProcess(const std::string& display, const QString& trace);
    ~PanelProcess();
    PanelProcess(const PanelProcess&) = delete;
    PanelProcess& operator=(const PanelProcess&) = delete;

    // No leak check at its end: a program the toolkit ends from inside (its display gone) leaves
    // the toolkit's objects alive by design. Before start().
    void skipLeakCheck();

    // Starts the program and waits for its window; false (with the reason added to the test's
    // failures) when it does not come.
    bool start();
    qint64 pid() const { return m_process.processId(); }
    const QString& window() const { return m_window; }

    // xdotool on this display; false when it failed. Its output in `output` when asked for.
    bool xdo(const QStringList& arguments, QString* output = nullptr) const;
    // The middle of the control at the template position `rect` (dialog units) of the window
    // named `title`, on the screen; a null point when the window is not there.
    QPoint controlCentre(const QString& title, const QRect& rect) const;
    // A left click on the control at `rect` of the window named `title`.
    bool click(const QString& title, const QRect& rect) const;
    // Gives the panel's window the keyboard (no window manager does it here).
    bool focus() const;

    // Waits for the program to end: true when it did within `ms`.
    bool waitEnded(int ms);
    // How it ended: by a signal (its number) or by its own exit (its status).
    bool endedBySignal() const { return m_process.exitStatus() == QProcess::CrashExit; }
    int endCode() const { return m_process.exitCode(); }
    // What it wrote to its standard error, for failure messages.
    QString errorOutput();

  private:
    // The window of this process named `title` (anchored), or empty.
    QString findWindow(const QString& title) const;
    // The top left corner of `window` on the screen.
    QPoint windowOrigin(const QString& window) const;

    QProcessEnvironment m_xEnvironment;
    QProcess m_process;
    QString m_window;
};
