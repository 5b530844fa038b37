// The wait cursor over the whole application for as long as the object lives. The library's
// calls block the user-interface thread until the head answers or the limits run out, so the
// operator needs to see that the program is waiting and not hung.
#pragma once

#include <QCursor>
#include <QGuiApplication>

class CWaitCursor {
  public:
    CWaitCursor() : m_bShown(OnUserInterfaceThread()) {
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

  private:
    // Without a graphical application (a console tool, a benchmark) there is no cursor. Only the
    // user-interface thread may change it: a call made on another thread (the head's state read
    // at CONNECT) leaves the cursor to the thread that waits for it.
    static bool OnUserInterfaceThread();

    bool m_bShown;
};
