#include "panel_fixture.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

TestHome::TestHome()
    : m_oldHome(qgetenv("HOME")),
      m_oldConfig(qgetenv("XDG_CONFIG_HOME")),
      m_oldRuntime(qgetenv("XDG_RUNTIME_DIR")) {
    qputenv("HOME", m_dir.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (m_dir.path() + QStringLiteral("/.config")).toUtf8());
    // The controllers' claims of this test only, outside its home so that they do not show in
    // the home's tree: tests running at once must not see each other's panels holding the same
    // virtual controller.
    qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
    QDir(m_dir.path()).mkdir(QStringLiteral("Documents"));
    // The panel must find this documents folder and no other.
    EXPECT_EQ(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), documents());
}

TestHome::~TestHome() {
    qputenv("HOME", m_oldHome);
    if (m_oldConfig.isEmpty()) {
        qunsetenv("XDG_CONFIG_HOME");
    } else {
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
    }
    if (m_oldRuntime.isEmpty()) {
        qunsetenv("XDG_RUNTIME_DIR");
    } else {
        qputenv("XDG_RUNTIME_DIR", m_oldRuntime);
    }
}

QString TestHome::runtimeFolder() const {
    return m_runtime.path();
}

QString TestHome::documents() const {
    return m_dir.path() + QStringLiteral("/Documents");
}

QString TestHome::settingsFile() const {
    return documents() + QStringLiteral("/Tessaro/Orbanel/setting.ini");
}

void TestHome::writeSettings(const QByteArray& text) const {
    QDir().mkpath(documents() + QStringLiteral("/Tessaro/Orbanel"));
    QFile file(settingsFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

QByteArray TestHome::readSettings() const {
    QFile file(settingsFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

PanelTest::PanelTest() {
    ports.map(1, pty.slavePath());
}

PanelTest::~PanelTest() {
    // Before the head goes: the panel may still speak to it as it ends.
    endPanel();
}

void PanelTest::connectSerial() {
    selectSerial(1);
    click(IDC_CONNECT);
    ASSERT_TRUE(panel().IsConnected());
    head.clearRequests();
}
