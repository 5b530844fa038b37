// The connection selection: what it shows from setting.ini, what it opens, what it remembers,
// and its messages.
#include "panel_fixture.h"
#include "settings_versions.h"

#include "app/selport_dlg.h"
#include "common/ip_address_ctrl.h"

#include <tcp_server.h>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <system_error>

namespace {

// What the dialog shows when it opens.
struct Shown {
    bool rs232c = false;
    bool lan = false;
    // A combo box reports -1 when no entry is selected, which one of the cases expects, so -2
    // marks a snapshot that was never taken.
    int portIndex = -2;
    int portCount = 0;
    bool portEnabled = false;
    QString address;
    bool addressEnabled = false;
};

Shown WhatItShows(QDialog& dialog) {
    Shown shown;
    shown.rs232c = FindControl<QRadioButton>(&dialog, IDC_SELPORT_RS232C)->isChecked();
    shown.lan = FindControl<QRadioButton>(&dialog, IDC_SELPORT_LAN)->isChecked();
    auto* ports = FindControl<QComboBox>(&dialog, IDC_SELPORT_PORT);
    shown.portIndex = ports->currentIndex();
    shown.portCount = ports->count();
    shown.portEnabled = ports->isEnabled();
    auto* ip = FindControl<CIpAddressCtrl>(&dialog, IDC_SELPORT_ADDRESS);
    QStringList fields;
    for (int i = 0; i < 4; ++i) {
        // The address is put together from the four edit fields as they stand, so an empty field
        // shows up as a gap between two dots instead of being hidden by a parser.
        fields << ip->Field(i)->text();
    }
    shown.address = fields.join('.');
    shown.addressEnabled = ip->isEnabled();
    return shown;
}

void Press(QDialog& dialog, int id) {
    ClickButton(FindControl<QAbstractButton>(&dialog, id));
}

void TypeAddress(QDialog& dialog, const QString& address) {
    auto* ip = FindControl<CIpAddressCtrl>(&dialog, IDC_SELPORT_ADDRESS);
    const QStringList parts = address.split('.');
    for (int i = 0; i < 4; ++i) {
        // value() gives an empty string past the end of the list, so a short address clears the
        // remaining fields and leaves no old text in them.
        ip->Field(i)->setText(parts.value(i));
    }
}

// Counts the paint events of the widgets it watches.
class PaintCount : public QObject {
  public:
    int count = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++count;
        }
        // The base class returns false, so the event goes on to the widget: counting a paint
        // doesn't suppress it.
        return QObject::eventFilter(watched, event);
    }
};

// Holds 127.0.0.1:2000 without listening, so a LAN connection there is refused at once.
class RefusingPort {
  public:
    RefusingPort() : m_fd(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(2000);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The bind fails when another socket holds the port. The result is kept for the test to
        // ask for, so that it can skip itself instead of failing.
        m_bound = bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RefusingPort() { close(m_fd); }
    bool bound() const { return m_bound; }

  private:
    int m_fd;
    bool m_bound = false;
};

}  // namespace

class SelportTest : public PanelTest {
  protected:
    // Opens the dialog from CONNECT, hands it to `script`, and returns what it showed at first.
    Shown openWith(std::function<int(QDialog&)> script) {
        Shown shown;
        // The handler must be in place before the click that brings up the dialog. It takes the
        // snapshot first and runs the script second, so what the script presses or types doesn't
        // show in the returned value. It writes to a local by reference, which works because the
        // dialog is over when the click returns.
        onModal([&shown, script](QDialog& dialog) {
            shown = WhatItShows(dialog);
            return script(dialog);
        });
        click(IDC_CONNECT);
        return shown;
    }
    // Button 2 is CANCEL and button 1 is OK throughout these tests. The function has the shape of
    // a script, so it can be handed to openWith as it is or called as the last step of a longer
    // script.
    static int Cancel(QDialog& dialog) {
        Press(dialog, 2);
        return dialog.result();
    }
};

TEST_F(SelportTest, WithoutSettingsShowsSerialCom1AndTheDefaultAddress) {
    const Shown shown = openWith(Cancel);
    EXPECT_TRUE(shown.rs232c);
    EXPECT_FALSE(shown.lan);
    EXPECT_EQ(shown.portIndex, 0);
    EXPECT_EQ(shown.portCount, 256);
    EXPECT_TRUE(shown.portEnabled);
    EXPECT_EQ(shown.address, kDefaultHeadAddress);
    EXPECT_FALSE(shown.addressEnabled);
    EXPECT_FALSE(QFile::exists(home.settingsFile())) << "CANCEL writes nothing";
}

TEST_F(SelportTest, ShowsTheRememberedChoice) {
    const struct {
        const char* settings;
        bool lan;
        int portIndex;
        const char* address;
    } cases[] = {
        {"[CONNECTION]\nCONN=0\nCOMMPORT=5\n", false, 4, kDefaultHeadAddress},
        {"[connection]\n conn = 7 \nIPADDR=10.0.0.7\n", true, 0, "10.0.0.7"},
        {"[CONNECTION]\nCOMMPORT=300\n", false, -1, kDefaultHeadAddress},
        {"[CONNECTION]\nCOMMPORT=256\nIPADDR=not an address\n", false, 255, "255.255.255.255"},
        {"\xff\xfe\x01garbage\0\0[CONNECT\nCONN\n==3\n", false, 0, kDefaultHeadAddress},
    };
    for (const auto& c : cases) {
        home.writeSettings(c.settings);
        const Shown shown = openWith(Cancel);
        EXPECT_EQ(shown.lan, c.lan) << c.settings;
        EXPECT_EQ(shown.rs232c, !c.lan) << c.settings;
        EXPECT_EQ(shown.portIndex, c.portIndex) << c.settings;
        EXPECT_EQ(shown.portEnabled, !c.lan) << c.settings;
        EXPECT_EQ(shown.addressEnabled, c.lan) << c.settings;
        EXPECT_EQ(shown.address, c.address) << c.settings;
        EXPECT_EQ(home.readSettings(), QByteArray(c.settings)) << "CANCEL writes nothing";
    }
}

TEST_F(SelportTest, RadioButtonsSwitchWhichFieldIsUsable) {
    openWith([](QDialog& dialog) {
        // LAN comes first because the dialog opens on RS232C without settings; pressing RS232C at
        // once would change nothing and prove nothing.
        Press(dialog, IDC_SELPORT_LAN);
        EXPECT_FALSE(FindControl<QWidget>(&dialog, IDC_SELPORT_PORT)->isEnabled());
        EXPECT_TRUE(FindControl<QWidget>(&dialog, IDC_SELPORT_ADDRESS)->isEnabled());
        Press(dialog, IDC_SELPORT_RS232C);
        EXPECT_TRUE(FindControl<QWidget>(&dialog, IDC_SELPORT_PORT)->isEnabled());
        EXPECT_FALSE(FindControl<QWidget>(&dialog, IDC_SELPORT_ADDRESS)->isEnabled());
        return Cancel(dialog);
    });
}

TEST_F(SelportTest, SerialConnectionIsRememberedAndNamedInTheTitle) {
    // COM5 leads to the pseudo terminal, so choosing it can succeed. The file starts out with LAN
    // and port 2, so both stored values have to change.
    ports.map(5, pty.slavePath());
    home.writeSettings(
        "; kept\n[CONNECTION]\nCONN=1\nCOMMPORT=2\nIPADDR=10.1.2.3\n\n[JOYSTICK]\n"
        "AXIS_X_FUNC=2\n");
    // Watching starts after the file has been prepared and ends after the dialog. The set then
    // holds two contents, the one before and the one after; a state in between, such as CONN=0
    // still with COMMPORT=2, would be a third.
    SettingsVersions versions(home.settingsFile());
    openWith([](QDialog& dialog) {
        Press(dialog, IDC_SELPORT_RS232C);
        FindControl<QComboBox>(&dialog, IDC_SELPORT_PORT)->setCurrentIndex(4);
        Press(dialog, 1);
        return dialog.result();
    });
    const std::set<QByteArray> seen = versions.stop();
    EXPECT_EQ(seen.size(), 2u) << "the line and its port are stored together, never one alone";
    EXPECT_EQ(panel().windowTitle(), "Orbanel-COM5");
    EXPECT_TRUE(panel().IsConnected());
    // The two values are replaced where they stand: the comment line, the address, the blank line
    // and the other section keep their text and order.
    EXPECT_EQ(home.readSettings(),
              "; kept\n[CONNECTION]\nCONN=0\nCOMMPORT=5\nIPADDR=10.1.2.3\n\n"
              "[JOYSTICK]\nAXIS_X_FUNC=2\n");
}

TEST_F(SelportTest, PortThatCannotBeOpenedKeepsTheDialogOpen) {
    home.writeSettings("[CONNECTION]\nCOMMPORT=300\n");
    bool stayedOpen = false;
    openWith([&stayedOpen](QDialog& dialog) {
        // The index is -1 here, and -1 + 1 gives the port 0 that can't be opened.
        Press(dialog, 1);  // no port selected: port 0
        // This has to be read inside the script, before CANCEL closes the dialog.
        stayedOpen = dialog.isVisible();
        return Cancel(dialog);
    });
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].text, "Can't open communication port");
    EXPECT_EQ(messages()[0].caption, "open error");
    EXPECT_EQ(messages()[0].buttons, MsgButtons::Ok);
    // The wait cursor has to be gone by the time the box waits for the operator.
    EXPECT_FALSE(messages()[0].underWaitCursor);
    EXPECT_EQ(home.readSettings(), "[CONNECTION]\nCOMMPORT=300\n");
    EXPECT_EQ(panel().windowTitle(), "Orbanel");
    EXPECT_TRUE(requests().empty());
}

// Another program holds the port (as the library holds a port it opened): the box says so, so
// that the operator knows what to close.
TEST_F(SelportTest, APortInUseIsSaidSo) {
    // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
    const int holder = open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    // flock locks belong to the open file description, so this one conflicts with a second open of
    // the same terminal even within one process. LOCK_NB makes a lock that is already taken fail
    // the test instead of hanging it.
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
    openWith([](QDialog& dialog) {
        Press(dialog, 1);
        return Cancel(dialog);
    });
    // Closing the only descriptor also drops the lock, so it must stay open until the dialog has
    // made its attempt.
    close(holder);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].text, "Can't open communication port\nport in use by another program");
    EXPECT_EQ(messages()[0].caption, "open error");
    EXPECT_FALSE(panel().IsConnected());
}

// The link is opened before OK is drawn released: a successful opening takes the dialog away, and
// the drawing would hold the opening back. A dialog that stays draws the button released, at the
// latest once the event loop is back.
TEST_F(SelportTest, OkOpensTheLinkBeforeItIsDrawnReleased) {
    for (const bool opens : {true, false}) {
        PaintCount paints;
        // Stays -1 if the opening function is never called, so that case can't pass for "no paints
        // yet".
        int paintsAtOpening = -1;
        CSelportDlg dialog(&panel(), [&paints, &paintsAtOpening, opens](const ConnectionChoice&) {
            paintsAtOpening = paints.count;
            return opens;
        });
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        auto* ok = FindControl<QAbstractButton>(&dialog, 1);
        ok->installEventFilter(&paints);
        const QPoint centre = ok->rect().center();
        QTest::mousePress(ok, Qt::LeftButton, {}, centre);
        // Lets the pressed button be drawn now. Otherwise that paint would still be pending and
        // would be counted after the reset below, as if the release had caused it.
        QCoreApplication::processEvents();
        ASSERT_TRUE(ok->isDown());
        paints.count = 0;
        QTest::mouseRelease(ok, Qt::LeftButton, {}, centre);
        EXPECT_EQ(paintsAtOpening, 0) << "opens: " << opens;
        EXPECT_FALSE(ok->isDown());
        EXPECT_EQ(dialog.result() == QDialog::Accepted, opens);
        EXPECT_EQ(dialog.isVisible(), !opens);
        if (!opens) {
            QCoreApplication::processEvents();
            EXPECT_GT(paints.count, 0) << "the dialog stays: OK is drawn released";
        }
    }
    // Two rounds, one message: only the refused opening reports.
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_TRUE(messages()[0].text.startsWith("Can't open communication port"));
}

TEST_F(SelportTest, FailedLanAttemptThenSerialWritesOnlyTheSerialKeys) {
    RefusingPort refusing;
    if (!refusing.bound()) {
        GTEST_SKIP() << "127.0.0.1:2000 is in use";
    }
    // The stored address differs from the one typed below, so a failed attempt that stored its
    // address would be noticed.
    home.writeSettings("[CONNECTION]\nIPADDR=10.9.9.9\n");
    openWith([](QDialog& dialog) {
        Press(dialog, IDC_SELPORT_LAN);
        TypeAddress(dialog, "127.0.0.1");
        Press(dialog, 1);
        EXPECT_TRUE(dialog.isVisible());
        Press(dialog, IDC_SELPORT_RS232C);
        Press(dialog, 1);
        return dialog.result();
    });
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].text, "Can't connect");
    EXPECT_EQ(messages()[0].caption, "connection error");
    EXPECT_EQ(panel().windowTitle(), "Orbanel-COM1");
    EXPECT_EQ(home.readSettings(), "[CONNECTION]\nIPADDR=10.9.9.9\nCONN=0\nCOMMPORT=1\n");
}

TEST_F(SelportTest, LanConnectionGoesToPort2000AndIsRemembered) {
    std::unique_ptr<headsim::TcpServer> server;
    try {
        server = std::make_unique<headsim::TcpServer>(head, 2000);
    } catch (const std::system_error&) {
        GTEST_SKIP() << "127.0.0.1:2000 is in use";
    }
    // This is set before connecting, and its second value, 2, is what the pan slider has to show
    // afterwards.
    head.setSpeedLevel(4, 2);
    home.writeSettings("[CONNECTION]\r\nCOMMPORT=7\r\n");
    selectLan("127.0.0.1");
    SettingsVersions versions(home.settingsFile());
    click(IDC_CONNECT);
    EXPECT_EQ(versions.stop().size(), 2u) << "the line and its address are stored together";
    EXPECT_EQ(panel().windowTitle(), "Orbanel-127.0.0.1");
    EXPECT_EQ(panel().PanSpeedSlider()->value(), 2) << "the head state came over TCP";
    // The added lines take over the CRLF endings of the file.
    EXPECT_EQ(home.readSettings(), "[CONNECTION]\r\nCOMMPORT=7\r\nCONN=1\r\nIPADDR=127.0.0.1\r\n");

    // The next time, the dialog offers the LAN address it stored.
    click(IDC_DISCONNECT);
    const Shown shown = openWith(Cancel);
    EXPECT_TRUE(shown.lan);
    EXPECT_EQ(shown.address, "127.0.0.1");
    // A LAN choice leaves COMMPORT=7 alone, so the list still opens at 7 - 1 = 6.
    EXPECT_EQ(shown.portIndex, 6);
}
