// A plugin that the toolkit loads into any of its programs when asked to by the environment
// (QT_QPA_GENERIC_PLUGINS=startupprobe): once the first window has been exposed and drawn, it
// writes the monotonic clock in nanoseconds, as 8 bytes, to the descriptor named by
// STARTUP_PROBE_FD and ends the process. The programs under measurement stay as they are built.
#include <QCoreApplication>
#include <QEvent>
#include <QGenericPlugin>
#include <QWindow>

#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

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
    void Report() {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const int64_t ns = static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
        const int fd = std::atoi(qgetenv("STARTUP_PROBE_FD").constData());
        const bool written = fd > 2 && write(fd, &ns, sizeof ns) == sizeof ns;
        _exit(written ? 0 : 1);
    }

    bool m_bSeen = false;
};

}  // namespace

class StartupProbe : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "startup_probe.json")

  public:
    QObject* create(const QString&, const QString&) override {
        auto* watcher = new ShownWatcher;
        QCoreApplication::instance()->installEventFilter(watcher);
        return watcher;
    }
};

#include "startup_probe.moc"
