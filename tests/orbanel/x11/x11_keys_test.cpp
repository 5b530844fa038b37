// The numeric keypad on a real X server, as the operator meets it: the server's own key repeats,
// a context menu or a box that takes the keyboard while a key is held, and Enter pressed under a
// held key. Every held motion ends with one pair of stops (tilt, then pan) at the release. Also
// the mouse's hold when another window takes the input, and a speed slider's own keys.
#include "panel_fixture.h"
#include "x11_session.h"

#include "app/pt_button.h"

#include <QSlider>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <functional>

namespace {

using Frames = std::vector<headsim::Bytes>;

// The keypad's keys by their key codes (evdev + 8, the server's default map): with Num Lock on
// they are the digits, whatever level a tool would pick for the digit's name.
const QString kKeypad4 = QStringLiteral("83");
const QString kKeypad6 = QStringLiteral("85");
const QString kKeypad8 = QStringLiteral("80");

// Ends every box and menu the panel opened: a test that went wrong must not wait for ever.
void CloseBoxesAndMenus() {
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(window); box != nullptr && box->isVisible()) {
            box->reject();
        }
    }
}

}  // namespace

class X11KeysTest : public PanelTest {
  public:
    // The middle of `id` on the screen.
    QPoint screenCentre(int id) {
        QWidget* widget = control(id);
        return widget->mapToGlobal(widget->rect().center());
    }
    bool clickAt(QPoint at, int button) {
        return Xdo({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                    QStringLiteral("click"), QString::number(button)});
    }

  protected:
    void SetUp() override {
        if (!X11Available()) {
            GTEST_SKIP() << "no X server (Xvfb) or no xdotool";
        }
        static const bool numLock = Xdo({QStringLiteral("key"), QStringLiteral("Num_Lock")});
        ASSERT_TRUE(numLock);
        connectSerial();
        panel().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&panel()));
        panel().PanSpeedSlider()->setFocus();
        QTest::qWait(50);
        head.clearRequests();
    }
    void TearDown() override {
        // Whatever a failed test left held goes up.
        for (const QString& key : {kKeypad4, kKeypad6, kKeypad8}) {
            Xdo({QStringLiteral("keyup"), key});
        }
        Xdo({QStringLiteral("mouseup"), QStringLiteral("1")});
        QTest::qWait(100);
        CloseBoxesAndMenus();
    }

    // Runs `action` (which may enter a menu's or box's own loop) while the given xdotool steps
    // follow at their times, then lets the events settle.
    void whileRunning(const std::function<void()>& action,
                      const std::vector<std::pair<int, QStringList>>& later) {
        for (const auto& [ms, arguments] : later) {
            QTimer::singleShot(ms, [arguments] { Xdo(arguments); });
        }
        QTimer::singleShot(later.empty() ? 100 : later.back().first + 300, CloseBoxesAndMenus);
        action();
        QTest::qWait(later.empty() ? 300 : later.back().first + 400);
    }
};

TEST_F(X11KeysTest, AHeldKeyStartsOnceAndStopsOnceWhateverTheServerRepeats) {
    ASSERT_TRUE(Xdo({QStringLiteral("keydown"), kKeypad8}));
    QTest::qWait(1500);  // past the server's repeat delay, into its repeats
    EXPECT_EQ(requests(), Frames{ActMotorFrame(0, 1)}) << "a repeat started the motion again";
    ASSERT_TRUE(Xdo({QStringLiteral("keyup"), kKeypad8}));
    QTest::qWait(300);
    EXPECT_EQ(requests(), (Frames{ActMotorFrame(0, 1), kStopTiltFrame, kStopPanFrame}));
    EXPECT_FALSE(control<CPtButton>(IDC_PAD_UP)->isDown());
}

TEST_F(X11KeysTest, WhatTakesTheKeyboardFromAHeldKeyStopsItAndTheKeysWorkAfterwards) {
    const struct {
        const char* what;
        std::function<void(X11KeysTest&)> take;
    } takers[] = {
        {"the Menu key",
         [](X11KeysTest&) {
             Xdo({QStringLiteral("key"), QStringLiteral("Menu")});
         }},
        {"a right-click",
         [](X11KeysTest& t) { t.clickAt(t.screenCentre(kPresetButtonIds[0]) + QPoint(0, 60), 3); }},
        {"RESET's box",
         [](X11KeysTest& t) {
             SetMessageScript({});
             t.clickAt(t.screenCentre(IDC_RESET), 1);
         }},
    };
    for (const auto& taker : takers) {
        SCOPED_TRACE(taker.what);
        head.clearRequests();
        ASSERT_TRUE(Xdo({QStringLiteral("keydown"), kKeypad6}));
        QTest::qWait(200);
        ASSERT_EQ(requests(), Frames{ActMotorFrame(4, 1)});

        // The menu or box takes the keyboard; the key goes up while it is open.
        whileRunning(
            [&] {
                taker.take(*this);
                QTest::qWait(200);
            },
            {{300, {QStringLiteral("keyup"), kKeypad6}}});
        EXPECT_EQ(requests(), (Frames{ActMotorFrame(4, 1), kStopTiltFrame, kStopPanFrame}));
        EXPECT_FALSE(control<CPtButton>(IDC_PAD_RIGHT)->isDown());

        // Nothing is swallowed afterwards: the next key starts and stops its own motion.
        panel().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&panel()));
        panel().PanSpeedSlider()->setFocus();
        head.clearRequests();
        ASSERT_TRUE(Xdo({QStringLiteral("key"), kKeypad4}));
        QTest::qWait(300);
        EXPECT_EQ(requests(), (Frames{ActMotorFrame(4, 0), kStopTiltFrame, kStopPanFrame}));
        EXPECT_TRUE(panel().IsConnected());
    }
}

TEST_F(X11KeysTest, KeypadEnterUnderAHeldKeyNeitherEndsThePanelNorDisconnects) {
    const struct {
        const char* focus;
        int id;  // 0: the PAN SPEED slider
    } focuses[] = {{"PAN SPEED", 0}, {"DISCONNECT", IDC_DISCONNECT}};
    for (const auto& focus : focuses) {
        SCOPED_TRACE(focus.focus);
        (focus.id == 0 ? static_cast<QWidget*>(panel().PanSpeedSlider()) : control(focus.id))
            ->setFocus();
        head.clearRequests();
        ASSERT_TRUE(Xdo({QStringLiteral("keydown"), kKeypad6}));
        QTest::qWait(150);
        ASSERT_TRUE(Xdo({QStringLiteral("key"), QStringLiteral("KP_Enter")}));
        QTest::qWait(150);
        EXPECT_TRUE(panel().isVisible()) << "the panel ended under a running motion";
        EXPECT_TRUE(panel().IsConnected()) << "DISCONNECT under a running motion";
        ASSERT_TRUE(Xdo({QStringLiteral("keyup"), kKeypad6}));
        QTest::qWait(300);
        EXPECT_EQ(requests(), (Frames{ActMotorFrame(4, 1), kStopTiltFrame, kStopPanFrame}));
    }
}

TEST_F(X11KeysTest, ASliderSendsEveryLevelItsKeysShow) {
    QSlider* slider = panel().PanSpeedSlider();
    ASSERT_EQ(slider->value(), 1);
    const struct {
        const char* key;
        int level;  // shown, and at the head, afterwards
    } keys[] = {{"Right", 2}, {"Up", 3},    {"End", 4},  {"Left", 3}, {"Page_Down", 2},
                {"Home", 1},  {"Prior", 2}, {"Down", 1}, {"Left", 1}};
    Frames expected;
    int shown = 1;
    for (const auto& key : keys) {
        SCOPED_TRACE(key.key);
        ASSERT_TRUE(Xdo({QStringLiteral("key"), QString::fromLatin1(key.key)}));
        QTest::qWait(150);
        EXPECT_EQ(slider->value(), key.level);
        if (key.level != shown) {
            expected.push_back(RequestFrame(0x86, {4, static_cast<uint8_t>(key.level)}));
        }
        shown = key.level;
        EXPECT_EQ(requests(), expected);
        EXPECT_EQ(head.speedLevel(4), slider->value());
    }
}

TEST_F(X11KeysTest, AnotherWindowTakingTheInputEndsAMouseHold) {
    QWidget other;
    other.setWindowTitle(QStringLiteral("another program"));
    other.resize(200, 100);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    panel().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel()));
    head.clearRequests();

    const QPoint at = screenCentre(IDC_PAD_RIGHT);
    ASSERT_TRUE(Xdo({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                     QStringLiteral("mousedown"), QStringLiteral("1")}));
    QTest::qWait(200);
    ASSERT_EQ(requests(), Frames{ActMotorFrame(4, 1)});

    // The other window takes the keyboard; the button is still held down on the panel.
    ASSERT_TRUE(Xdo(
        {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(other.winId())}));
    QTest::qWait(300);
    EXPECT_EQ(requests(), (Frames{ActMotorFrame(4, 1), kStopTiltFrame, kStopPanFrame}));
    EXPECT_FALSE(control<CPtButton>(IDC_PAD_RIGHT)->isDown());

    // Its release, which the panel still gets, sends nothing more.
    ASSERT_TRUE(Xdo({QStringLiteral("mouseup"), QStringLiteral("1")}));
    QTest::qWait(300);
    EXPECT_EQ(requests().size(), 3u);
}
