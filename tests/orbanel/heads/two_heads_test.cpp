// Two panels on two heads at once, each in its own process as operators run them: one on the
// serial line, one on the LAN. Whatever the operator uses (the pad, the keys, a controller), a
// panel moves its own head and never the other; a controller one panel reads is refused to the
// next; and each panel's settings stay beside the other's.
#include "panel_fixture.h"

#include "app/panel_ids.h"
#include "common/private_profile.h"

#include <tcp_server.h>

#include <QProcess>

#include <memory>

namespace {

// A panel in its own process (orbanel_panel_runner), driven line by line.
class PanelProcess {
  public:
    PanelProcess(const QString& head, const QString& pad, const QStringList& line) {
        m_process.start(
            QStringLiteral(ORBANEL_PANEL_RUNNER),
            QStringList{QStringLiteral("--head"), head, QStringLiteral("--pad"), pad} + line);
        m_ready = answer() == "ready";
    }
    ~PanelProcess() {
        if (m_process.state() != QProcess::NotRunning) {
            send("quit");
            m_process.closeWriteChannel();
            if (!m_process.waitForFinished(10'000)) {
                m_process.kill();
                m_process.waitForFinished();
            }
        }
    }
    bool ready() const { return m_ready; }

    // Sends one command and returns its answer's first line.
    QString send(const QString& command) {
        m_process.write((command + QLatin1Char('\n')).toUtf8());
        return answer();
    }
    QStringList messages() {
        QStringList texts;
        for (QString line = send(QStringLiteral("messages")); line.startsWith("message ");
             line = answer()) {
            texts << line.mid(8);
        }
        return texts;
    }
    QString errors() { return QString::fromLocal8Bit(m_process.readAllStandardError()); }

  private:
    QString answer() {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(30'000)) {
                return QStringLiteral("(no answer) ") + errors();
            }
        }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }

    QProcess m_process;
    bool m_ready = false;
};

const std::vector<headsim::Bytes> kNothing;

}  // namespace

class TwoHeadsTest : public PanelTest {
  protected:
    // Head A is the fixture's, on COM1; head B serves the LAN.
    headsim::Head headB;
    headsim::TcpServer lan{headB, 2000};

    void clearBoth() {
        head.clearRequests();
        headB.clearRequests();
    }
};

TEST_F(TwoHeadsTest, EachPanelDrivesOnlyItsOwnHead) {
    PanelProcess a(QStringLiteral("A"), QStringLiteral("Pad A"),
                   {QStringLiteral("--serial"), QStringLiteral("1")});
    PanelProcess b(QStringLiteral("B"), QStringLiteral("Pad B"),
                   {QStringLiteral("--lan"), QStringLiteral("127.0.0.1")});
    ASSERT_TRUE(a.ready()) << a.errors().toStdString();
    ASSERT_TRUE(b.ready()) << b.errors().toStdString();
    ASSERT_EQ(a.send("connect"), "connected 1 joystick 1");
    ASSERT_EQ(b.send("connect"), "connected 1 joystick 1");

    struct Panel {
        PanelProcess& process;
        headsim::Head& own;
        headsim::Head& other;
        const char* name;
    };
    for (Panel p : {Panel{a, head, headB, "A"}, Panel{b, headB, head, "B"}}) {
        // The pad: up-right held, then let go.
        clearBoth();
        p.process.send(QStringLiteral("pad %1 press").arg(IDC_PAD_UP_RIGHT));
        p.process.send(QStringLiteral("pad %1 release").arg(IDC_PAD_UP_RIGHT));
        EXPECT_EQ(p.own.requests(), (std::vector<headsim::Bytes>{ActMotorFrame(7, 0x11),
                                                                 kStopTiltFrame, kStopPanFrame}))
            << p.name;
        EXPECT_EQ(p.other.requests(), kNothing) << p.name;

        // The keys: keypad 8 tilts up; its release stops both axes, as the pad's does.
        clearBoth();
        p.process.send(QStringLiteral("key 8 press"));
        p.process.send(QStringLiteral("key 8 release"));
        EXPECT_EQ(p.own.requests(), (std::vector<headsim::Bytes>{ActMotorFrame(0, 0x01),
                                                                 kStopTiltFrame, kStopPanFrame}))
            << p.name;
        EXPECT_EQ(p.other.requests(), kNothing) << p.name;

        // The panel's own controller: X to the right end and back to the centre.
        clearBoth();
        p.process.send(QStringLiteral("axis 0 65535"));
        p.process.send(QStringLiteral("idle 200"));
        p.process.send(QStringLiteral("axis 0 32768"));
        p.process.send(QStringLiteral("idle 200"));
        EXPECT_EQ(p.own.requests(),
                  (std::vector<headsim::Bytes>{ActMotorFrame(4, 0x01), kStopPanFrame}))
            << p.name;
        EXPECT_EQ(p.other.requests(), kNothing) << p.name;
    }
    EXPECT_TRUE(a.messages().isEmpty());
    EXPECT_TRUE(b.messages().isEmpty());

    // Both panels' choices are kept, each in its own sections.
    a.send("quit");
    b.send("quit");
    const QString file = home.settingsFile();
    EXPECT_EQ(GetPrivateProfileInt("CONNECTION A", "CONN", -1, file), 0);
    EXPECT_EQ(GetPrivateProfileInt("CONNECTION A", "COMMPORT", -1, file), 1);
    EXPECT_EQ(GetPrivateProfileInt("CONNECTION B", "CONN", -1, file), 1);
    EXPECT_EQ(GetPrivateProfileString("CONNECTION B", "IPADDR", {}, file), "127.0.0.1");
    EXPECT_TRUE(GetPrivateProfileSection("CONNECTION", file).isEmpty());
}

TEST_F(TwoHeadsTest, AControllerOnePanelReadsIsRefusedToTheOther) {
    PanelProcess a(QStringLiteral("A"), QStringLiteral("Shared Pad"),
                   {QStringLiteral("--serial"), QStringLiteral("1")});
    ASSERT_TRUE(a.ready()) << a.errors().toStdString();
    PanelProcess b(QStringLiteral("B"), QStringLiteral("Shared Pad"),
                   {QStringLiteral("--lan"), QStringLiteral("127.0.0.1")});
    ASSERT_TRUE(b.ready()) << b.errors().toStdString();
    ASSERT_EQ(a.send("connect"), "connected 1 joystick 1");
    ASSERT_EQ(b.send("connect"), "connected 1 joystick 0");
    EXPECT_EQ(b.messages(),
              QStringList{"CONTROLLER \"Shared Pad\" IS IN USE BY THE PANEL OF HEAD A."});

    // The stick moves head A alone, though both panels see it.
    clearBoth();
    for (PanelProcess* p : {&a, &b}) {
        p->send(QStringLiteral("axis 0 65535"));
    }
    a.send(QStringLiteral("idle 200"));
    b.send(QStringLiteral("idle 200"));
    for (PanelProcess* p : {&a, &b}) {
        p->send(QStringLiteral("axis 0 32768"));
    }
    a.send(QStringLiteral("idle 200"));
    b.send(QStringLiteral("idle 200"));
    EXPECT_EQ(head.requests(),
              (std::vector<headsim::Bytes>{ActMotorFrame(4, 0x01), kStopPanFrame}));
    EXPECT_EQ(headB.requests(), kNothing);
}
