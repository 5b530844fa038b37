// The head goes away while the panel is connected (its pseudo-terminal closes, or it drops the
// TCP connection) and the operator goes on using the panel: every button comes back at once and
// says the head did not answer, and once the head is back, DISCONNECT and CONNECT reach it
// without restarting the program.
#include "sheet_fixture.h"

#include "app/pt_button.h"
#include "autopilot/ap_dlg.h"
#include "settings/sysinfo_ppg.h"

#include <tcp_server.h>
#include <velomux.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <functional>
#include <memory>
#include <vector>

namespace {

// A step that fails because the head is gone costs at most a few transfer limits (200 ms in
// these tests); a hang or a round of resends would take many times this long.
constexpr qint64 kPromptMs = 1000;

struct Step {
    const char* name;
    std::function<void()> act;
};

}  // namespace

class HeadLossTest : public SheetTest {
  protected:
    QString linkStatus() { return panel().LinkStatusLabel()->text(); }

    // Runs `act` and expects it back within kPromptMs.
    void promptly(const char* name, const std::function<void()>& act) {
        QElapsedTimer clock;
        clock.start();
        act();
        EXPECT_LT(clock.elapsed(), kPromptMs) << name << " kept the operator waiting";
    }

    // What the operator does on the panel without a joystick, one step at a time.
    std::vector<Step> operatorSteps() {
        auto* pad = control<CPtButton>(IDC_PAD_UP_RIGHT);
        return {
            {"pad press", [pad] { QTest::mousePress(pad, Qt::LeftButton); }},
            {"pad release", [pad] { QTest::mouseRelease(pad, Qt::LeftButton); }},
            {"preset 6", [this] { click(kPresetButtonIds[5]); }},
            {"HOME", [this] { click(IDC_HOME); }},
            {"PAN SPEED", [this] { QTest::mouseClick(panel().PanSpeedSlider(), Qt::LeftButton); }},
            {"TILT SPEED",
             [this] { QTest::mouseClick(panel().TiltSpeedSlider(), Qt::LeftButton); }},
            {"AUTO PILOT run", [this] { click(IDC_AUTO_PILOT_RUN); }},
            {"PAN-TILT SYNCHRONIZE", [this] { click(IDC_SYNCHRONIZE); }},
            {"RESET",
             [this] {
                 answerMessage(MsgResult::Ok);
                 click(IDC_RESET);
             }},
        };
    }

    // Every step, twice over, against a head that is gone: each comes back promptly and shows
    // that the head did not answer; the panel opens no message of its own and stays connected.
    void pressEverythingWhileTheHeadIsGone() {
        for (int round = 1; round <= 2; ++round) {
            for (const Step& step : operatorSteps()) {
                SCOPED_TRACE(testing::Message() << step.name << ", round " << round);
                // Cleared, so that each step has to show the notice itself.
                panel().ReportLinkResult(PTZ_OK);
                promptly(step.name, step.act);
                EXPECT_EQ(linkStatus(), kNoAnswerText);
            }
        }
        for (const ShownMessage& message : messages()) {
            EXPECT_EQ(message.text, "RESET PAN,TILT. ARE YOU OK?");
        }
        EXPECT_EQ(messages().size(), 2u);
        EXPECT_TRUE(panel().IsConnected());
        EXPECT_TRUE(control(IDC_DISCONNECT)->isEnabled());
    }

    void disconnect() {
        promptly("DISCONNECT", [this] { click(IDC_DISCONNECT); });
        EXPECT_FALSE(panel().IsConnected());
        EXPECT_EQ(panel().windowTitle(), "Orbanel");
        EXPECT_TRUE(control(IDC_CONNECT)->isEnabled());
    }

    // CONNECT with the selection queued before: while nothing answers, the selection says so
    // and the panel stays disconnected.
    void connectToNothing(const char* message) {
        promptly("CONNECT", [this] { click(IDC_CONNECT); });
        ASSERT_FALSE(messages().empty());
        EXPECT_EQ(messages().back().text, message);
        EXPECT_FALSE(panel().IsConnected());
    }

    // CONNECT with the selection queued before reaches `restarted`, and the panel works as
    // before the loss.
    void connectTo(headsim::Head& restarted, const char* title) {
        promptly("CONNECT", [this] { click(IDC_CONNECT); });
        ASSERT_TRUE(panel().IsConnected());
        EXPECT_EQ(panel().windowTitle(), title);
        EXPECT_EQ(linkStatus(), "");
        restarted.clearRequests();
        click(kPresetButtonIds[2]);
        EXPECT_EQ(restarted.requests(), std::vector<headsim::Bytes>{RequestFrame(0x92, {3})});
        EXPECT_EQ(linkStatus(), "");
    }
};

TEST_F(HeadLossTest, SerialHeadThatVanishesAndReturns) {
    connectSerial();
    pty.vanish();
    pressEverythingWhileTheHeadIsGone();
    disconnect();

    // Its adapter is unplugged: COM1 names a device that is not there.
    ports.map(1, ports.path() + "/unplugged");
    selectSerial(1);
    connectToNothing("Can't open communication port");

    headsim::Head restarted;
    headsim::PtyServer restartedPty(restarted);
    ports.map(1, restartedPty.slavePath());
    selectSerial(1);
    connectTo(restarted, "Orbanel-COM1");
    click(IDC_DISCONNECT);
}

TEST_F(HeadLossTest, LanHeadThatDropsTheConnectionAndReturns) {
    auto server = std::make_unique<headsim::TcpServer>(head, PTZ_LAN_PORT);
    selectLan(QStringLiteral("127.0.0.1"));
    click(IDC_CONNECT);
    ASSERT_TRUE(panel().IsConnected());
    server->dropClient();
    pressEverythingWhileTheHeadIsGone();
    disconnect();

    // Switched off: nothing listens on the head's port.
    server.reset();
    selectLan(QStringLiteral("127.0.0.1"));
    connectToNothing("Can't connect");

    headsim::Head restarted;
    headsim::TcpServer restartedServer(restarted, PTZ_LAN_PORT);
    selectLan(QStringLiteral("127.0.0.1"));
    connectTo(restarted, "Orbanel-127.0.0.1");
    click(IDC_DISCONNECT);
}

TEST_F(HeadLossTest, SettingDialogsReportTheLossAndGiveThePanelBack) {
    connectSerial();
    panel().SetAppDir(programDir.path());
    pty.vanish();

    onModal([this](QDialog& dialog) {
        promptly("LOAD", [&dialog] {
            QTest::mouseClick(FindControl<QPushButton>(&dialog, IDC_AP_LOAD), Qt::LeftButton);
        });
        EXPECT_EQ(messages().back().text, "COMMUNICATION ERROR!");
        EXPECT_FALSE(FindControl<QPushButton>(&dialog, IDC_AP_SET)->isEnabled());
        QTest::mouseClick(FindControl<QPushButton>(&dialog, IDC_EXIT), Qt::LeftButton);
        return dialog.result();
    });
    promptly("AUTO PILOT", [this] { click(IDC_AUTO_PILOT); });

    promptly("OTHER", [this] { click(IDC_OTHER); });
    ASSERT_NE(openWindow<COtherPst>(), nullptr);
    const size_t shown = messages().size();
    promptly("SYSTEM INFO", [this] { showPage(kSysinfoTab); });
    EXPECT_EQ(messageTexts(shown), std::vector<QString>{"COMMUNICATION ERROR!"});
    promptly("SET ID", [this] {
        type(kSysinfoTab, IDC_SYSINFO_UNIT_ID, QStringLiteral("3"));
        press(kSysinfoTab, IDC_SYSINFO_SET_ID);
    });
    EXPECT_EQ(messages().back().text, "COMMUNICATION ERROR!");
    // Closing refreshes the panel from the head, which fails without a word.
    const size_t beforeClose = messages().size();
    promptly("close OTHER SETTING", [this] { closeSheet(); });
    EXPECT_EQ(messages().size(), beforeClose);
    EXPECT_TRUE(control(IDC_OTHER)->isEnabled());
    EXPECT_TRUE(panel().IsConnected());
}
