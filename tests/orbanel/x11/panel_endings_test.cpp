// The panel program ended from outside while the operator holds a motion, on an X server of the
// test's own: every ending signal a program can catch, its X client killed, its window destroyed
// by another program, the X server gone. Each time the simulated head, in the test's process,
// receives the stops (tilt, then pan) and the link library's trace in the panel's process shows
// the link closed after them.
#include "panel_fixture.h"
#include "panel_process.h"
#include "x11_server.h"
#include "x11_session.h"

#include <signal.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

namespace {

using Frames = std::vector<headsim::Bytes>;

constexpr int kEndMs = 10'000;

// The panel's title while connected to COM1.
const QString kConnectedTitle = QStringLiteral("Orbanel-COM1");
// Template positions (dialog units) of what the operator clicks.
const QRect kConnect(7, 7, 50, 25);
const QRect kSelportOk(129, 7, 50, 14);
const QRect kPadRight(85, 195, 34, 25);
// Keypad 6 by its key code (Num Lock on: the digit).
const QString kKeypad6 = QStringLiteral("85");

// The frame as the trace writes it.
std::string TraceHex(const headsim::Bytes& frame) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (uint8_t byte : frame) {
        text += ' ';
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

// The requests and the close the trace shows from the motion's start on, in their order:
// "request" followed by the frame, or "close".
std::vector<std::string> LinkEventsFromStart(const QString& trace) {
    QFile file(trace);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const std::string start = "request" + TraceHex(ActMotorFrame(4, 1));
    std::vector<std::string> events;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // Time and thread first, then the event.
        const QList<QByteArray> words = line.split(' ');
        if (words.size() < 3) {
            continue;
        }
        const std::string event = line.mid(words[0].size() + words[1].size() + 2).toStdString();
        if (event == start) {
            events.clear();
        }
        if (event.starts_with("request ") || event == "close") {
            events.push_back(event);
        }
    }
    return events;
}

// Whether the process `pid` stands still, stopped by a signal, after waiting (at most the ending's
// limit) for it to do so or not as `expected` says.
bool StoppedAfterWaiting(pid_t pid, bool expected) {
    for (int waited = 0; waited < kEndMs; waited += 10) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (stat.open(QIODevice::ReadOnly)) {
            // The state follows the command's name, which ends at the last ')'.
            const QByteArray text = stat.readAll();
            const qsizetype close = text.lastIndexOf(')');
            if (close >= 0 && close + 2 < text.size() && (text[close + 2] == 'T') == expected) {
                return expected;
            }
        }
        QTest::qWait(10);
    }
    return !expected;
}

std::vector<std::string> StopsThenClose() {
    return {"request" + TraceHex(ActMotorFrame(4, 1)), "request" + TraceHex(kStopTiltFrame),
            "request" + TraceHex(kStopPanFrame), "close"};
}

}  // namespace

class PanelEndingsTest : public ::testing::Test {
  protected:
    enum class Hold { Mouse, Key };

    void SetUp() override {
        if (!X11Available()) {
            GTEST_SKIP() << "no X server (Xvfb) or no xdotool";
        }
        ports.map(1, pty.slavePath());
        ASSERT_TRUE(startServer());
    }

    // A fresh X server starts with Num Lock off.
    bool startServer() {
        m_bNumLock = false;
        return server.start();
    }

    QString tracePath() const { return traceDir.filePath(QStringLiteral("link.trace")); }

    // Starts the panel, connects it to COM1 as the operator would and holds RIGHT with `hold`,
    // so that the head's pan runs.
    void startHolding(PanelProcess& panel, Hold hold) {
        QFile::remove(tracePath());
        head.clearRequests();
        ASSERT_TRUE(panel.start());
        ASSERT_TRUE(panel.click(QStringLiteral("Orbanel"), kConnect));
        ASSERT_TRUE(panel.click(QStringLiteral("CONNECTION SELECT"), kSelportOk));
        // The speed levels, the synchronisation mode and the preset labels read.
        ASSERT_EQ(head.waitForRequests(4, std::chrono::milliseconds(kEndMs)), 4u)
            << panel.errorOutput().toStdString();
        // The controls are enabled right after the last answer.
        QTest::qWait(300);
        head.clearRequests();
        if (hold == Hold::Mouse) {
            const QPoint at = panel.controlCentre(kConnectedTitle, kPadRight);
            ASSERT_TRUE(panel.xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                   QString::number(at.x()), QString::number(at.y()),
                                   QStringLiteral("mousedown"), QStringLiteral("1")}));
        } else {
            ASSERT_TRUE(panel.focus());
            if (!m_bNumLock) {
                ASSERT_TRUE(panel.xdo({QStringLiteral("key"), QStringLiteral("Num_Lock")}));
                m_bNumLock = true;
            }
            ASSERT_TRUE(panel.xdo({QStringLiteral("keydown"), kKeypad6}));
        }
        ASSERT_EQ(head.waitForRequests(1, std::chrono::milliseconds(kEndMs)), 1u);
        ASSERT_EQ(head.requests(), Frames{ActMotorFrame(4, 1)});
        ASSERT_EQ(head.motionDirection(4), 1);
    }

    // The panel has ended: the head got the stops, tilt then pan, and nothing else, and the link
    // closed after them.
    void expectStoppedThenClosed(PanelProcess& panel) {
        ASSERT_TRUE(panel.waitEnded(kEndMs)) << "the panel runs on";
        EXPECT_EQ(head.requests(), (Frames{ActMotorFrame(4, 1), kStopTiltFrame, kStopPanFrame}))
            << panel.errorOutput().toStdString();
        EXPECT_EQ(head.motionDirection(4), -1);
        EXPECT_EQ(LinkEventsFromStart(tracePath()), StopsThenClose());
    }

    // Lets go of what the test held, on an X server that may be gone.
    void letGo(PanelProcess& panel) {
        panel.xdo({QStringLiteral("mouseup"), QStringLiteral("1")});
        panel.xdo({QStringLiteral("keyup"), kKeypad6});
    }

    TestHome home;
    headsim::Head head;
    headsim::PtyServer pty{head};
    headsim::PortFolder ports;
    PrivateXServer server;
    QTemporaryDir traceDir;

  private:
    bool m_bNumLock = false;
};

TEST_F(PanelEndingsTest, EveryEndingSignalStopsTheHeldMotionThenClosesTheLinkAndEndsByIt) {
    const struct {
        int number;
        const char* name;
        Hold hold;
    } endings[] = {
        {SIGTERM, "TERM", Hold::Mouse},     {SIGTERM, "TERM", Hold::Key},
        {SIGHUP, "HUP", Hold::Key},         {SIGINT, "INT", Hold::Mouse},
        {SIGQUIT, "QUIT", Hold::Mouse},     {SIGALRM, "ALRM", Hold::Mouse},
        {SIGUSR1, "USR1", Hold::Mouse},     {SIGUSR2, "USR2", Hold::Mouse},
        {SIGVTALRM, "VTALRM", Hold::Mouse}, {SIGPROF, "PROF", Hold::Mouse},
        {SIGPWR, "PWR", Hold::Mouse},       {SIGXCPU, "XCPU", Hold::Mouse},
        {SIGXFSZ, "XFSZ", Hold::Mouse},     {SIGPIPE, "PIPE", Hold::Mouse},
        {SIGIO, "IO", Hold::Mouse},         {SIGSTKFLT, "STKFLT", Hold::Mouse},
        {SIGSEGV, "SEGV", Hold::Mouse},     {SIGABRT, "ABRT", Hold::Mouse},
        {SIGRTMIN, "RTMIN", Hold::Mouse},   {SIGRTMAX, "RTMAX", Hold::Mouse},
    };
    for (const auto& signal : endings) {
        SCOPED_TRACE(testing::Message()
                     << "SIG" << signal.name << (signal.hold == Hold::Key ? ", Keypad 6" : ""));
        PanelProcess panel(server.display(), tracePath());
        startHolding(panel, signal.hold);
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_EQ(::kill(static_cast<pid_t>(panel.pid()), signal.number), 0);
        expectStoppedThenClosed(panel);
        // Its sender learns that the signal ended it.
        EXPECT_TRUE(panel.endedBySignal());
        EXPECT_EQ(panel.endCode(), signal.number);
        letGo(panel);
    }
}

// Ctrl+Z at the panel's terminal, or the terminal used from the background: the held motion stops
// before the program stands still, and once continued the panel carries on connected.
TEST_F(PanelEndingsTest, ASuspendingSignalStopsTheHeldMotionBeforeThePanelStandsStill) {
    const struct {
        int number;
        const char* name;
    } suspensions[] = {{SIGTSTP, "TSTP"}, {SIGTTIN, "TTIN"}, {SIGTTOU, "TTOU"}};
    for (const auto& signal : suspensions) {
        SCOPED_TRACE(signal.name);
        PanelProcess panel(server.display(), tracePath());
        startHolding(panel, Hold::Mouse);
        if (HasFatalFailure()) {
            return;
        }
        const auto pid = static_cast<pid_t>(panel.pid());
        ASSERT_EQ(::kill(pid, signal.number), 0);
        EXPECT_TRUE(StoppedAfterWaiting(pid, true)) << "the panel was not suspended";
        EXPECT_EQ(head.requests(), (Frames{ActMotorFrame(4, 1), kStopTiltFrame, kStopPanFrame}));
        EXPECT_EQ(head.motionDirection(4), -1);
        ASSERT_EQ(::kill(pid, SIGCONT), 0);
        EXPECT_FALSE(StoppedAfterWaiting(pid, false)) << "the panel was not continued";
        // Still connected, it ends as usual, with nothing left to stop.
        letGo(panel);
        ASSERT_EQ(::kill(pid, SIGTERM), 0);
        expectStoppedThenClosed(panel);
    }
}

TEST_F(PanelEndingsTest, LosingTheWindowOrTheDisplayStopsTheHeldMotionThenClosesTheLink) {
    const struct {
        const char* how;
        Hold hold;
        std::function<void(PanelProcess&, PrivateXServer&)> take;
        int exitCode;  // the toolkit ends a program whose display is gone with 1
    } losses[] = {
        {"the window destroyed (xdotool windowclose)", Hold::Mouse,
         [](PanelProcess& panel, PrivateXServer&) {
             panel.xdo({QStringLiteral("windowclose"), panel.window()});
         },
         0},
        {"the window destroyed under a held key", Hold::Key,
         [](PanelProcess& panel, PrivateXServer&) {
             panel.xdo({QStringLiteral("windowclose"), panel.window()});
         },
         0},
        {"the X client killed (xdotool windowkill)", Hold::Mouse,
         [](PanelProcess& panel, PrivateXServer&) {
             panel.xdo({QStringLiteral("windowkill"), panel.window()});
         },
         1},
        {"the X server killed", Hold::Key,
         [](PanelProcess&, PrivateXServer& x) { x.stop(SIGKILL); }, 1},
    };
    for (const auto& loss : losses) {
        SCOPED_TRACE(loss.how);
        if (!server.running()) {
            ASSERT_TRUE(startServer());
        }
        PanelProcess panel(server.display(), tracePath());
        if (loss.exitCode != 0) {
            panel.skipLeakCheck();
        }
        startHolding(panel, loss.hold);
        if (HasFatalFailure()) {
            return;
        }
        loss.take(panel, server);
        expectStoppedThenClosed(panel);
        EXPECT_FALSE(panel.endedBySignal());
        EXPECT_EQ(panel.endCode(), loss.exitCode);
        letGo(panel);
    }
}
