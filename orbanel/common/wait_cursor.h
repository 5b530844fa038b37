// The wait cursor over the whole application for as long as the object lives. The library's
// calls block the user-interface thread until the head answers or the limits run out, so the
// operator needs to see that the program is waiting and not hung.
#pragma once

#include <QCursor>
#include <QGuiApplication>

class CWaitCursor {
  public:
    CWaitCursor() : m_bShown(OnUserInterfaceThread() && !WaitCursorShown()) {
        if (m_bShown) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        }
    }
    ~CWaitCursor() {
        if (m_bShown) {
            QGuiApplication::restoreOverrideCursor();
        }
    }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

    // Has the window system make the cursor before the first wait: on Windows its first showing
    // reads it from the system's resources, milliseconds that the first CONNECT would otherwise
    // spend between the operator's OK and the first request. Shown and taken away at once, on
    // the user-interface thread when no override cursor is up; otherwise it does nothing.
    static void Prepare();

  private:
    // Without a graphical application (a console tool, a benchmark) there is no cursor. Only the
    // user-interface thread may change it: a call made on another thread (the head's state read
    // at CONNECT) leaves the cursor to the thread that waits for it.
    static bool OnUserInterfaceThread();
    // Within a wait that already shows it (CONNECT's, around its opening of the link), another
    // would change nothing the operator sees and cost two trips to the window system.
    static bool WaitCursorShown() {
        const QCursor* shown = QGuiApplication::overrideCursor();
        return shown != nullptr && shown->shape() == Qt::WaitCursor;
    }

    bool m_bShown;
};
