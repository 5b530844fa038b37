// Loaded into the installed panel with LD_PRELOAD. It works the panel as an operator would:
// CONNECT over RS-232C on COM1, OTHER, then the PAN page, which reads the motor speed profiles.
// Every opening of a file named rimso.ini is reported on stderr with its full path and whether
// it succeeded, so a test can see which rimso.ini the installed program found. Then the process
// ends with status 0; status 3 when a step did not come within its time. Before it ends, it
// reports from where the panel loaded its joystick module.
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

#include "app/panel_ids.h"
#include "app/selport_dlg.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The framework's OK command, which no dialog header names.
constexpr int kOk = 1;

void report(const std::string& line) {
    const std::string text = "probe: " + line + "\n";
    // Not stdio: this runs inside open(), possibly while stdio holds its own lock.
    [[maybe_unused]] const ssize_t written = ::write(2, text.data(), text.size());
}

void noteOpen(const char* path, int fd) {
    if (path == nullptr) {
        return;
    }
    const size_t length = std::strlen(path);
    constexpr size_t nameLength = sizeof "rimso.ini" - 1;
    if (length >= nameLength && std::strcmp(path + length - nameLength, "rimso.ini") == 0) {
        report(std::string(fd >= 0 ? "opened " : "could not open ") + path);
    }
}

template <class T>
T* control(int id) {
    const QString name = QStringLiteral("ctl%1").arg(id);
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible()) {
            continue;
        }
        if (T* found = window->findChild<T*>(name); found != nullptr && found->isEnabled()) {
            return found;
        }
    }
    return nullptr;
}

QTabWidget* visibleSheetTabs() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) {
            if (auto* tabs = window->findChild<QTabWidget*>(); tabs != nullptr) {
                return tabs;
            }
        }
    }
    return nullptr;
}

void reportJoystickModule() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const std::string name = info->dlpi_name != nullptr ? info->dlpi_name : "";
            const std::string module = "/orbanel-joystick.so";
            if (name.size() > module.size() &&
                name.compare(name.size() - module.size(), module.size(), module) == 0) {
                report("joystick module " + name);
            }
            return 0;
        },
        nullptr);
}

// Clicks later, from the event loop: a click that opens a modal dialog returns only when the
// dialog closes, and the probe's own timer must keep running meanwhile.
void clickLater(QAbstractButton* button) {
    QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
}

class Probe : public QObject {
  public:
    Probe() : QObject(qApp) {
        connect(&m_tick, &QTimer::timeout, this, &Probe::step);
        m_tick.start(50);
    }

  private:
    void step() {
        if (++m_ticks > 400) {
            report("gave up at step " + std::to_string(m_step));
            ::_exit(3);
        }
        switch (m_step) {
            case 0:
                if (auto* connectButton = control<QAbstractButton>(IDC_CONNECT)) {
                    clickLater(connectButton);
                    ++m_step;
                }
                break;
            case 1:
                if (auto* serial = control<QAbstractButton>(IDC_SELPORT_RS232C)) {
                    serial->click();
                    control<QComboBox>(IDC_SELPORT_PORT)->setCurrentIndex(0);
                    clickLater(control<QAbstractButton>(kOk));
                    ++m_step;
                }
                break;
            case 2:
                if (auto* other = control<QAbstractButton>(IDC_OTHER)) {
                    clickLater(other);
                    ++m_step;
                }
                break;
            case 3:
                if (QTabWidget* tabs = visibleSheetTabs()) {
                    for (int i = 0; i < tabs->count(); ++i) {
                        if (tabs->tabText(i) == QStringLiteral("PAN")) {
                            tabs->setCurrentIndex(i);
                            ++m_step;
                        }
                    }
                }
                break;
            default:
                report("PAN page shown");
                reportJoystickModule();
                ::_exit(0);
        }
    }

    QTimer m_tick;
    int m_step = 0;
    int m_ticks = 0;
};

void startProbe() {
    new Probe;
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(startProbe)

// The program's own open calls, passed on unchanged.
namespace {

// Opens through the C library's own `name`, with the mode argument only when the flags carry one.
int forwardOpen(const char* name, const char* path, int flags, va_list args) {
    using Open = int (*)(const char*, int, ...);
    const auto real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, name));
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        mode = va_arg(args, mode_t);
    }
    const int fd = real(path, flags, mode);
    noteOpen(path, fd);
    return fd;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const int fd = forwardOpen("open", path, flags, args);
    va_end(args);
    return fd;
}

int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const int fd = forwardOpen("open64", path, flags, args);
    va_end(args);
    return fd;
}
}
