// The panel as an operator meets it, for benchmarks: a private home whose setting.ini already
// names the line, the simulated head served on that line, and the panel's real widgets driven by
// mouse clicks. Dialogs are found by their captions and controls by their identifiers; message
// boxes are answered OK by a script that keeps their texts.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "head.h"
#include "port_folder.h"
#include "pty_server.h"
#include "tcp_server.h"

class CZandorDlg;
class QAbstractButton;
class QWidget;

using Clock = std::chrono::steady_clock;

// Wall time and this thread's processor time over one or more spans.
class Stopwatch {
  public:
    void Start();
    void Stop();
    Clock::duration wall() const { return m_wall; }
    double cpuMs() const { return m_cpuMs; }

  private:
    Clock::time_point m_wallStart{};
    double m_cpuStartMs = 0.0;
    Clock::duration m_wall{};
    double m_cpuMs = 0.0;
};

enum class Line {
    PacedSerial,  // COM1, a pseudo-terminal whose head paces its bytes as at 38400 baud
    Tcp,          // LAN to 127.0.0.1, where the head listens on TCP port 2000
};

class PanelRig {
  public:
    explicit PanelRig(Line line);
    ~PanelRig();
    PanelRig(const PanelRig&) = delete;
    PanelRig& operator=(const PanelRig&) = delete;

    // Empty when the rig stands; otherwise why it does not.
    const std::string& error() const { return m_error; }

    headsim::Head& head() { return m_head; }
    CZandorDlg& panel() { return *m_pPanel; }

    // CONNECT through the connection dialog as setting.ini preselects it; `watch` runs from the
    // dialog's OK to the end of CONNECT. False when the panel did not connect.
    bool Connect(Stopwatch& watch);
    bool Connect() {
        Stopwatch unused;
        return Connect(unused);
    }
    void Disconnect();

    // The next modal dialog the panel runs is handed to `script`, shown, and ends with what the
    // script returns.
    void OnModal(std::function<int(QDialog&)> script) { m_modal = std::move(script); }
    // Texts of the message boxes shown since the last call.
    QStringList TakeMessages();

    // An open window of the panel with this caption, or null.
    static QWidget* Window(const QString& caption);

  private:
    QTemporaryDir m_home;
    QByteArray m_oldHome;
    QByteArray m_oldConfig;
    headsim::Head m_head;
    std::unique_ptr<headsim::PtyServer> m_pty;
    std::unique_ptr<headsim::PortFolder> m_ports;
    std::unique_ptr<headsim::TcpServer> m_tcp;
    std::unique_ptr<CZandorDlg> m_pPanel;
    std::function<int(QDialog&)> m_modal;
    QStringList m_messages;
    std::string m_error;
};

// A left click in the middle of the button.
void Click(QAbstractButton* button);
// The same click with `watch` started between press and release: a button acts when it is let
// go, and what its press draws happens while the operator still holds it.
void Click(QAbstractButton* button, Stopwatch& watch);
// Lets the event loop do what it would do before the operator's next action: pending drawing,
// posted events, deletions.
void Settle();
// The button with `id` in `window`; null when there is none.
QAbstractButton* Button(const QWidget* window, int id);
