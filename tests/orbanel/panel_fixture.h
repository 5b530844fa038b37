// Shared set-up for tests of the panel and its dialogs: a private home and documents folder, the
// simulated head on a pseudo-terminal mapped as COM1, the panel as real widgets, and scripts in
// place of message boxes and modal dialogs.
#pragma once

#include "panel_driver.h"

#include <head.h>
#include <port_folder.h>
#include <pty_server.h>

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <vector>

// The documents folder and settings file of one test, below a temporary HOME.
class TestHome {
  public:
    TestHome();
    ~TestHome();
    QString documents() const;  // created by the constructor
    QString settingsFile() const;
    // XDG_RUNTIME_DIR, where the panel claims its controller.
    QString runtimeFolder() const;
    // Creates the settings folder and writes `text` as setting.ini.
    void writeSettings(const QByteArray& text) const;
    QByteArray readSettings() const;

  private:
    QTemporaryDir m_dir;
    QTemporaryDir m_runtime;  // created with only the owner's access, as a runtime folder is
    QByteArray m_oldHome;
    QByteArray m_oldConfig;
    QByteArray m_oldRuntime;
};

class PanelTest : public PanelDriver {
  protected:
    PanelTest();
    ~PanelTest() override;

    // Clicks CONNECT with COM1 selected and expects the panel connected; clears the request log.
    void connectSerial();

    std::vector<headsim::Bytes> requests() const { return head.requests(); }

    TestHome home;
    headsim::Head head;
    headsim::PtyServer pty{head};
    headsim::PortFolder ports;
};
