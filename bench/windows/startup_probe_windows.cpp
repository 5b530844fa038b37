// The start-up probe for Windows programs: loaded by the toolkit into any of its programs when
// asked to by the environment (QT_QPA_GENERIC_PLUGINS=startupprobe), it writes "shown" to standard
// output once the first window has been exposed and drawn, and ends the process at once, without
// its teardown, as the Linux probe does. Whoever started the program takes the time on its own
// clock when the line arrives (Wine's clock does not start where the host's does), so the programs
// under measurement stay as they are built.
#include <QCoreApplication>
#include <QEvent>
#include <QGenericPlugin>
#include <QWindow>

#include <windows.h>

namespace {

class ShownWatcher : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!m_bSeen && event->type() == QEvent::Expose) {
            auto* window = qobject_cast<QWindow*>(watched);
            if (window != nullptr && window->isExposed()) {
                m_bSeen = true;
                // Queued: it runs once the exposure, and with it the first drawing, is done.
                QMetaObject::invokeMethod(this, &ShownWatcher::Report, Qt::QueuedConnection);
            }
        }
        return false;
    }

  private:
    static void Report() {
        static const char kLine[] = "shown\n";
        DWORD written = 0;
        const BOOL ok =
            WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), kLine, sizeof kLine - 1, &written, nullptr);
        TerminateProcess(GetCurrentProcess(), ok && written == sizeof kLine - 1 ? 0 : 1);
    }

    bool m_bSeen = false;
};

}  // namespace

class StartupProbe : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "../startup/startup_probe.json")

  public:
    QObject* create(const QString&, const QString&) override {
        auto* watcher = new ShownWatcher;
        QCoreApplication::instance()->installEventFilter(watcher);
        return watcher;
    }
};

#include "startup_probe_windows.moc"
