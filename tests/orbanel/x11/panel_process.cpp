/*
 * Runs the panel as a child process on a given X display and plays the operator through xdotool,
 * one short process per action. The constructor only prepares the environments; start() launches
 * the program and remembers its main window, which focus() and window() then rely on. A click goes
 * from a window title to the window's place on the screen, adds the control's rectangle converted
 * to pixels, and ends with the mouse.
 */
#include "panel_process.h"

#include "common/dialog_units.h"

#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Also bounds the wait for the panel to start and the wait after it is killed.
constexpr int kXdoLimitMs = 10'000;

}  // namespace

PanelProcess::PanelProcess(const std::string& display, const QString& trace) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(display));
    // Copied before the next two entries are added, so xdotool gets the display but not the
    // panel's own settings.
    m_xEnvironment = environment;
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("VELOMUX_TRACE"), trace);
    m_process.setProcessEnvironment(environment);
    m_process.setProgram(QStringLiteral(ORBANEL_PROGRAM));
    // Only standard output is dropped; standard error stays readable for errorOutput().
    m_process.setStandardOutputFile(QProcess::nullDevice());
    // A process group of its own, as a shell gives each job: Ctrl+Z's signal suspends a program
    // only where its group has a parent outside it (the system drops it in an orphaned group).
    m_process.setChildProcessModifier([] { ::setpgid(0, 0); });
}

// SIGKILL also ends a panel that stands suspended, and the wait collects it before the QProcess
// goes.
PanelProcess::~PanelProcess() {
    if (m_process.state() != QProcess::NotRunning) {
        ::kill(static_cast<pid_t>(m_process.processId()), SIGKILL);
        m_process.waitForFinished(kXdoLimitMs);
    }
}

void PanelProcess::skipLeakCheck() {
    QProcessEnvironment environment = m_process.processEnvironment();
    const QString options = environment.value(QStringLiteral("ASAN_OPTIONS"));
    // Options already set are kept: "a=1" becomes "a=1:detect_leaks=0".
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       options.isEmpty() ? QStringLiteral("detect_leaks=0")
                                         : options + QStringLiteral(":detect_leaks=0"));
    m_process.setProcessEnvironment(environment);
}

bool PanelProcess::start() {
    m_process.start();
    if (!m_process.waitForStarted(kXdoLimitMs)) {
        ADD_FAILURE() << "the panel did not start: " << m_process.errorString().toStdString();
        return false;
    }
    // The search filters by process ID, so it has to come after the program has started.
    m_window = findWindow(QStringLiteral("Orbanel"));
    if (m_window.isEmpty()) {
        ADD_FAILURE() << "the panel's window did not show: " << errorOutput().toStdString();
        return false;
    }
    return true;
}

bool PanelProcess::xdo(const QStringList& arguments, QString* output) const {
    QProcess tool;
    tool.setProcessEnvironment(m_xEnvironment);
    tool.start(QStringLiteral("xdotool"), arguments);
    // Also false when xdotool could not be started. On this path `output` is left untouched.
    if (!tool.waitForFinished(kXdoLimitMs)) {
        tool.kill();
        tool.waitForFinished();
        return false;
    }
    if (output != nullptr) {
        *output = QString::fromLocal8Bit(tool.readAllStandardOutput());
    }
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// The search blocks until a window matches, so one that never shows costs the whole time limit and
// gives an empty string. The title is used as a regular expression, and its anchors keep "Orbanel"
// from matching "Orbanel-COM1".
QString PanelProcess::findWindow(const QString& title) const {
    QString found;
    // Both conditions, not either (xdotool's default).
    xdo({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--sync"),
         QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(pid()),
         QStringLiteral("--name"), QStringLiteral("^%1$").arg(title)},
        &found);
    return found.split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(0);
}

QPoint PanelProcess::windowOrigin(const QString& window) const {
    QString geometry;
    // The tool answers in lines such as "X=120", whose number starts at index 2. A failed call
    // gives (0, 0), the same as a window in the screen's corner.
    if (!xdo({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window}, &geometry)) {
        return {};
    }
    QPoint origin;
    for (const QString& line : geometry.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1String("X="))) {
            origin.setX(line.mid(2).toInt());
        } else if (line.startsWith(QLatin1String("Y="))) {
            origin.setY(line.mid(2).toInt());
        }
    }
    return origin;
}

QPoint PanelProcess::controlCentre(const QString& title, const QRect& rect) const {
    const QString window = findWindow(title);
    if (window.isEmpty()) {
        return {};
    }
    // A dialog is shown first where its owner is and then moved to the middle of it: where it
    // stays is where the operator clicks.
    QPoint origin = windowOrigin(window);
    // Two equal readings 100 ms apart count as settled. A window still moving after 50 tries is
    // taken where it was last seen.
    for (int tries = 0; tries < 50; ++tries) {
        QThread::msleep(100);
        const QPoint now = windowOrigin(window);
        if (now == origin) {
            break;
        }
        origin = now;
    }
    // The program's dialogs draw in the desktop's default font, which this process has too.
    const QRect pixels = DialogUnits(QApplication::font(), nullptr)
                             .Rect(rect.x(), rect.y(), rect.width(), rect.height());
    return origin + pixels.center();
}

bool PanelProcess::click(const QString& title, const QRect& rect) const {
    const QPoint at = controlCentre(title, rect);
    // A null point stands for a missing window, so nothing is clicked then.
    return !at.isNull() &&
           xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
}

bool PanelProcess::focus() const {
    return xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), m_window});
}

bool PanelProcess::waitEnded(int ms) {
    // The state is checked first because waitForFinished() returns false for a process that has
    // already ended.
    return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(ms);
}

QString PanelProcess::errorOutput() {
    // Reading empties the buffer, so a second call returns only what was written since the first.
    return QString::fromLocal8Bit(m_process.readAllStandardError());
}
