/*
 * Drives the real panel widgets against a simulated head and times the clicks. The constructor
 * points HOME at a temporary folder, writes a setting.ini for the chosen line, starts the head on
 * it, installs the hooks for message boxes and modal dialogs, and creates the panel last. Connect
 * arms a one-shot dialog script and clicks the panel's button; the modal hook runs that script,
 * which starts the stopwatch as it clicks OK.
 */
#include "panel_rig.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <time.h>

#include <system_error>
#include <thread>

#include "app/zandor_dlg.h"
#include "common/control_id.h"
#include "common/message_box.h"
#include "common/modal_dialog.h"
#include "velomux.h"

namespace {

constexpr int kOk = 1;
constexpr uint16_t kHeadPort = 2000;
// Other programs on this machine may hold the head's port for a while.
constexpr auto kPortPatience = std::chrono::seconds(20);

// Retries every 200 ms and returns null at the first failure after the deadline, so at least one
// attempt is made. Exceptions other than system_error reach the caller.
std::unique_ptr<headsim::TcpServer> ServeOnHeadPort(headsim::Head& head) {
    const auto giveUp = Clock::now() + kPortPatience;
    for (;;) {
        try {
            return std::make_unique<headsim::TcpServer>(head, kHeadPort);
        } catch (const std::system_error&) {
            if (Clock::now() > giveUp) {
                return nullptr;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
}

// Counts the calling thread only, so work done on other threads is left out. 2 s and 500000000 ns
// give 2500 ms.
double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

}  // namespace

// The wall clock is read last here and first in Stop, which keeps the reading of the processor
// clock out of the wall time.
void Stopwatch::Start() {
    m_cpuStartMs = ThreadCpuMs();
    m_wallStart = Clock::now();
}

void Stopwatch::Stop() {
    m_wall += Clock::now() - m_wallStart;
    m_cpuMs += ThreadCpuMs() - m_cpuStartMs;
}

PanelRig::PanelRig(Line line)
    : m_oldHome(qgetenv("HOME")), m_oldConfig(qgetenv("XDG_CONFIG_HOME")) {
    qputenv("HOME", m_home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (m_home.path() + QStringLiteral("/.config")).toUtf8());
    const QString folder = m_home.path() + QStringLiteral("/Documents/Tessaro/Orbanel");
    QDir().mkpath(folder);
    QFile settings(folder + QStringLiteral("/setting.ini"));
    if (!settings.open(QIODevice::WriteOnly)) {
        m_error = "cannot write setting.ini";
        return;
    }
    if (line == Line::PacedSerial) {
        m_head.setPaced(true);
        m_pty = std::make_unique<headsim::PtyServer>(m_head);
        m_ports = std::make_unique<headsim::PortFolder>();
        m_ports->map(1, m_pty->slavePath());
        settings.write("[CONNECTION]\nCONN=0\nCOMMPORT=1\n");
    } else {
        // The settings written below carry an address but no port, so the head must listen on the
        // fixed one.
        m_tcp = ServeOnHeadPort(m_head);
        if (!m_tcp) {
            m_error = "TCP port 2000 of 127.0.0.1 stays busy";
            return;
        }
        settings.write("[CONNECTION]\nCONN=1\nIPADDR=127.0.0.1\n");
    }
    // Closing flushes the settings to the file before the panel is created.
    settings.close();

    SetMessageScript([this](const QString& text, const QString&, MsgButtons, MsgIcon) {
        m_messages.append(text);
        return MsgResult::Ok;
    });
    SetModalRunner([this](QDialog& dialog) {
        // Taking the script out before running it limits it to one dialog and lets it arm another
        // for a dialog opened meanwhile. With no script armed, the dialog is rejected without
        // being shown.
        auto script = std::exchange(m_modal, nullptr);
        if (!script) {
            return static_cast<int>(QDialog::Rejected);
        }
        dialog.show();
        QCoreApplication::processEvents();
        const int result = script(dialog);
        dialog.hide();
        return result;
    });
    m_pPanel = std::make_unique<CZandorDlg>();
    m_pPanel->show();
    QCoreApplication::processEvents();
}

// The panel goes first, while the head and the hooks still exist. The hooks capture this rig, so
// they are cleared before its members are destroyed.
PanelRig::~PanelRig() {
    m_pPanel.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PTZ_DevClose();
    SetModalRunner({});
    SetMessageScript({});
    qputenv("HOME", m_oldHome);
    // qgetenv returns an empty array for an unset variable too, so an empty value is restored as
    // unset.
    if (m_oldConfig.isEmpty()) {
        qunsetenv("XDG_CONFIG_HOME");
    } else {
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
    }
}

bool PanelRig::Connect(Stopwatch& watch) {
    // Armed before the click on CONNECT, because the dialog runs inside that click.
    OnModal([&watch](QDialog& dialog) {
        QAbstractButton* button = Button(&dialog, kOk);
        if (button == nullptr) {
            return static_cast<int>(QDialog::Rejected);
        }
        Click(button, watch);
        return dialog.result();
    });
    QAbstractButton* connect = Button(m_pPanel.get(), IDC_CONNECT);
    if (connect == nullptr || !connect->isEnabled()) {
        return false;
    }
    Settle();
    Click(connect);
    watch.Stop();
    QAbstractButton* disconnect = Button(m_pPanel.get(), IDC_DISCONNECT);
    return disconnect != nullptr && disconnect->isEnabled();
}

void PanelRig::Disconnect() {
    if (QAbstractButton* disconnect = Button(m_pPanel.get(), IDC_DISCONNECT)) {
        Click(disconnect);
    }
}

QStringList PanelRig::TakeMessages() {
    return std::exchange(m_messages, {});
}

QWidget* PanelRig::Window(const QString& caption) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowTitle() == caption) {
            return window;
        }
    }
    return nullptr;
}

void Click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

void Click(QAbstractButton* button, Stopwatch& watch) {
    QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
    watch.Start();
    QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center());
}

void Settle() {
    QCoreApplication::processEvents();
    // processEvents alone does not carry out deleteLater, so those deletions are delivered
    // explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QAbstractButton* Button(const QWidget* window, int id) {
    return window != nullptr ? FindControl<QAbstractButton>(window, id) : nullptr;
}
