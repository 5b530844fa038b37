#include "common/wait_cursor.h"

#include <QThread>

#include <atomic>

namespace {

// The thread that makes the application object, noted as it is made. Asking Qt which QThread is
// current would make any other thread one of Qt's own for the rest of its life, and on Windows
// Qt then starts a further thread to watch it: the head's state read at CONNECT would wait for
// both before its first request.
std::atomic<Qt::HANDLE> g_userInterfaceThread{nullptr};

void NoteUserInterfaceThread() {
    g_userInterfaceThread = QThread::currentThreadId();
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(NoteUserInterfaceThread)

bool CWaitCursor::OnUserInterfaceThread() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr &&
           QThread::currentThreadId() == g_userInterfaceThread.load();
}

void CWaitCursor::Prepare() {
    if (OnUserInterfaceThread() && QGuiApplication::overrideCursor() == nullptr) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        QGuiApplication::restoreOverrideCursor();
    }
}
