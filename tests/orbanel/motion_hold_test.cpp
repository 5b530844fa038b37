// A motion never outlives the operator's hold: one pad input drives the head at a time, and
// whatever ends the panel, drops the link or takes the keyboard stops a running motion (tilt,
// then pan) before anything else.
#include "panel_fixture.h"

#include "app/panel_keys.h"
#include "app/pt_button.h"

#include <velomux.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <functional>

namespace {

using Frames = std::vector<headsim::Bytes>;

// The event lives on the stack and sendEvent delivers it before returning, so a frame the key
// causes at once can be checked right after. Press and release are sent apart, which lets a test
// keep a key held while it does something else.
void SendKey(QWidget* to, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent event(type, key, modifiers, 0, 0, 0, QString());
    QApplication::sendEvent(to, &event);
}

// Rejects every box and dialog the application shows, once the loop that shows it runs.
void CancelOpenBoxesSoon() {
    // The timer has to be armed before the call that opens the box or menu, because that call
    // returns only once the box or menu is gone. It fires once, so each opening needs its own
    // call.
    QTimer::singleShot(50, [] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            // The panel is a dialog as well; rejecting it would end the panel and drop the link,
            // so it is left out along with hidden dialogs.
            if (auto* dialog = qobject_cast<QDialog*>(window);
                dialog != nullptr && dialog->isVisible() &&
                qobject_cast<CZandorDlg*>(dialog) == nullptr) {
                dialog->reject();
            }
        }
        // A context menu is a popup and not a QDialog, so the loop above does not reach it. The
        // pointer is null when no popup is open.
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
    });
}

}  // namespace

// Every test starts connected and with the panel active. The holds start by mouse or by keypad and
// both must give the same frames, so most tests run one table of events against each hold.
class MotionHoldTest : public PanelTest {
  public:
    // For the tables' steps.
    using PanelTest::click;
    using PanelTest::panel;

  protected:
    void SetUp() override {
        connectSerial();
        // The keys act while the panel has the keyboard; its loss counts as their release.
        panel().activateWindow();
        // Activation is asynchronous: a key pressed before the window is really active could be
        // taken as released again by the activation still under way.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&panel()));
    }

    // Picks the receiver of a key as the system would, as long as the focus is inside the panel.
    // With the panel hidden or another window active it falls back to the PAN SPEED slider, so a
    // late release still reaches the panel.
    QWidget* keyTarget() {
        QWidget* focus = QApplication::focusWidget();
        if (focus != nullptr && focus->window() == &panel()) {
            return focus;
        }
        return panel().PanSpeedSlider();
    }
    // `digit` must be 0 to 9, since the Qt key codes of the digits are consecutive: 6 gives
    // Qt::Key_6. The keypad modifier is what tells the key from the digit row above the letters.
    void pressKeypad(int digit) {
        SendKey(keyTarget(), QEvent::KeyPress, Qt::Key_0 + digit, Qt::KeypadModifier);
    }
    void releaseKeypad(int digit) {
        SendKey(keyTarget(), QEvent::KeyRelease, Qt::Key_0 + digit, Qt::KeypadModifier);
        // qWait keeps the event loop running for two repeat gaps, so a stop that the panel sends
        // only after the gap is already recorded when the caller reads requests().
        QTest::qWait(2 * CPanelKeys::kRepeatGapMs);
    }
    CPtButton* pad(int id) { return control<CPtButton>(id); }

    // The two inputs of the panel itself that hold RIGHT (pan right); the joystick has its own
    // runner.
    struct Hold {
        const char* name;
        std::function<void(MotionHoldTest&)> start;
        std::function<void(MotionHoldTest&)> end;  // the operator lets go, afterwards
    };
    // Static, so each action gets the running test as its argument. Both starts must produce
    // exactly ActMotorFrame(4, 1), axis 4 being pan and 1 being right, because the tests compare
    // against that frame whichever hold is used.
    static std::vector<Hold> holds() {
        return {
            {"mouse on RIGHT",
             [](MotionHoldTest& t) {
                 // Both holds start with the focus on the slider, so a difference between them
                 // comes from the input and not from where the focus was.
                 t.panel().PanSpeedSlider()->setFocus();
                 QTest::mousePress(t.pad(IDC_PAD_RIGHT), Qt::LeftButton);
             },
             [](MotionHoldTest& t) { QTest::mouseRelease(t.pad(IDC_PAD_RIGHT), Qt::LeftButton); }},
            {"Keypad 6",
             [](MotionHoldTest& t) {
                 t.panel().PanSpeedSlider()->setFocus();
                 t.pressKeypad(6);
             },
             [](MotionHoldTest& t) { t.releaseKeypad(6); }},
        };
    }
};

// Runs six endings against two holds, twelve rounds in one panel. The link must be closed after
// each of them, while `panelEnds` tells only whether the window is gone too.
TEST_F(MotionHoldTest, EndingThePanelOrTheLinkStopsARunningMotionFirst) {
    const struct {
        const char* how;
        std::function<void(CZandorDlg&)> end;
        bool panelEnds;
    } endings[] = {
        {"EXIT", [](CZandorDlg& dlg) { ClickButton(FindControl<QAbstractButton>(&dlg, IDC_EXIT)); },
         true},
        {"Escape", [](CZandorDlg& dlg) { QTest::keyClick(dlg.PanSpeedSlider(), Qt::Key_Escape); },
         true},
        {"the window's close", [](CZandorDlg& dlg) { dlg.close(); }, true},
        {"the session's end", [](CZandorDlg&) { QApplication::closeAllWindows(); }, true},
        {"the program leaving its loop", [](CZandorDlg& dlg) { dlg.EndPanel(); }, false},
        {"DISCONNECT",
         [](CZandorDlg& dlg) { FindControl<QAbstractButton>(&dlg, IDC_DISCONNECT)->click(); },
         false},
    };
    for (const Hold& hold : holds()) {
        for (const auto& ending : endings) {
            SCOPED_TRACE(testing::Message() << hold.name << ", " << ending.how);
            // The round before may have hidden the panel and has dropped the link, so both are
            // restored here. In the first round the connection from SetUp still stands.
            panel().show();
            if (!panel().IsConnected()) {
                connectSerial();
            }
            // Emptied just before the hold, since the comparisons below are exact and a frame from
            // an earlier round would break them.
            head.clearRequests();
            hold.start(*this);
            ASSERT_EQ(requests(), Frames{ActMotorFrame(4, 1)});

            ending.end(panel());
            // The whole list is compared, which fixes the order (tilt stop, then pan stop) and
            // rules out a further motor frame. Both axes are stopped although only pan was moving.
            EXPECT_EQ(requests(), (Frames{ActMotorFrame(4, 1), kStopTiltFrame, kStopPanFrame}));
            EXPECT_EQ(panel().isVisible(), !ending.panelEnds);
            EXPECT_FALSE(panel().IsConnected());
            // Port 1 is opened by the test itself, which shows that the panel gave it up. It is
            // closed again at once because the next round connects anew.
            EXPECT_EQ(PTZ_DevOpen(1), PTZ_OK) << "the link was left open";
            PTZ_DevClose();

            // Letting go afterwards sends nothing more.
            hold.end(*this);
            // Still three: one start and two stops. A release that stopped the motion a second
            // time would make it five.
            EXPECT_EQ(requests().size(), 3u);
        }
    }
}

TEST_F(MotionHoldTest, OnePadInputAtATimeAcrossMouseAndKeys) {
    // The mouse holds UP: the keys start nothing, and their release stops nothing.
    panel().PanSpeedSlider()->setFocus();
    // UP runs the tilt axis, 0, in direction 1. Keypad 6 would run pan, so a key that slipped
    // through would show as a frame of the other axis.
    QTest::mousePress(pad(IDC_PAD_UP), Qt::LeftButton);
    pressKeypad(6);
    releaseKeypad(6);
    pressKeypad(5);
    releaseKeypad(5);
    // After two full key strokes the mouse's start is still the only frame, so neither the presses
    // nor the releases reached the head.
    EXPECT_EQ(requests(), Frames{ActMotorFrame(0, 1)});
    QTest::mouseRelease(pad(IDC_PAD_UP), Qt::LeftButton);
    EXPECT_EQ(requests(), (Frames{ActMotorFrame(0, 1), kStopTiltFrame, kStopPanFrame}));

    // A key holds UP: the mouse on another arrow neither starts nor stops.
    head.clearRequests();
    pressKeypad(8);
    QTest::mousePress(pad(IDC_PAD_RIGHT), Qt::LeftButton);
    // The refused arrow must not look pressed either; checking the frames alone would miss that.
    EXPECT_FALSE(pad(IDC_PAD_RIGHT)->isDown());
    QTest::mouseRelease(pad(IDC_PAD_RIGHT), Qt::LeftButton);
    EXPECT_EQ(requests(), Frames{ActMotorFrame(0, 1)});
    releaseKeypad(8);
    EXPECT_EQ(requests(), (Frames{ActMotorFrame(0, 1), kStopTiltFrame, kStopPanFrame}));

    // Free again: either input starts its own motion.
    head.clearRequests();
    // Each motion ends with both stops, so two complete holds give six frames. If the first hold
    // were not fully let go, the key would be refused and the last three would be missing.
    QTest::mousePress(pad(IDC_PAD_LEFT), Qt::LeftButton);
    QTest::mouseRelease(pad(IDC_PAD_LEFT), Qt::LeftButton);
    pressKeypad(2);
    releaseKeypad(2);
    EXPECT_EQ(requests(), (Frames{ActMotorFrame(4, 0), kStopTiltFrame, kStopPanFrame,
                                  ActMotorFrame(0, 0), kStopTiltFrame, kStopPanFrame}));
}

// In a Qt dialog Enter can press the default button or the focused one, which here could end the
// panel or disconnect. Eight combinations of hold, focus and key check that it does neither while
// a motion is held.
TEST_F(MotionHoldTest, EnterBelongsToThePadWhileItIsHeld) {
    const struct {
        const char* focus;
        int id;  // 0: the PAN SPEED slider
    } focuses[] = {{"PAN SPEED", 0}, {"DISCONNECT", IDC_DISCONNECT}};
    const struct {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
    } enters[] = {{"Keypad Enter", Qt::Key_Enter, Qt::KeypadModifier},
                  {"Return", Qt::Key_Return, Qt::NoModifier}};
    for (const Hold& hold : holds()) {
        for (const auto& focus : focuses) {
            for (const auto& enter : enters) {
                SCOPED_TRACE(testing::Message()
                             << hold.name << ", " << focus.focus << ", " << enter.name);
                head.clearRequests();
                hold.start(*this);
                QWidget* target = focus.id == 0 ? static_cast<QWidget*>(panel().PanSpeedSlider())
                                                : control(focus.id);
                // The focus moves only after the hold has begun, so the single frame expected
                // below also shows that a change of focus inside the panel does not stop the
                // motion.
                target->setFocus();
                SendKey(target, QEvent::KeyPress, enter.key, enter.modifiers);
                SendKey(target, QEvent::KeyRelease, enter.key, enter.modifiers);
                EXPECT_TRUE(panel().isVisible());
                EXPECT_TRUE(panel().IsConnected());
                EXPECT_EQ(requests(), Frames{ActMotorFrame(4, 1)});
                // The focus returns to the slider first, so that a keypad release goes where the
                // press went and not to DISCONNECT.
                panel().PanSpeedSlider()->setFocus();
                hold.end(*this);
                EXPECT_EQ(requests(), (Frames{ActMotorFrame(4, 1), kStopTiltFrame, kStopPanFrame}));
            }
        }
    }
}

TEST_F(MotionHoldTest, WhatTakesTheKeyboardFromAHeldKeyStopsIt) {
    const struct {
        const char* what;
        std::function<void(MotionHoldTest&)> take;
    } takers[] = {
        {"the context menu from the keyboard",
         [](MotionHoldTest& t) {
             // Armed first, because the menu opens while the event is being delivered and
             // sendEvent returns only after it has closed.
             CancelOpenBoxesSoon();
             QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), QPoint(5, 5));
             QApplication::sendEvent(t.panel().PanSpeedSlider(), &event);
         }},
        {"the context menu from the mouse",
         [](MotionHoldTest& t) {
             CancelOpenBoxesSoon();
             QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
             QApplication::sendEvent(&t.panel(), &event);
         }},
        {"a box of the panel",
         [](MotionHoldTest& t) {
             SetMessageScript({});
             CancelOpenBoxesSoon();
             // RESET asks before it acts and the timer rejects its box, so no reset frame may join
             // the three frames expected below.
             t.click(IDC_RESET);
         }},
    };
    for (const auto& taker : takers) {
        SCOPED_TRACE(taker.what);
        head.clearRequests();
        panel().PanSpeedSlider()->setFocus();
        pressKeypad(6);
        taker.take(*this);
        // No release has been sent up to here; the two stops can come only from the loss of the
        // keyboard.
        EXPECT_EQ(requests(), (Frames{ActMotorFrame(4, 1), kStopTiltFrame, kStopPanFrame}));
        EXPECT_FALSE(pad(IDC_PAD_RIGHT)->isDown());

        // The release that went elsewhere is not waited for: the next key acts at once.
        head.clearRequests();
        // The menu or box may have moved the focus, so it is put back. Were the panel still
        // holding 6, the press of 4 would be refused as a second input and its frame, pan in
        // direction 0, would be missing.
        panel().PanSpeedSlider()->setFocus();
        releaseKeypad(6);
        pressKeypad(4);
        releaseKeypad(4);
        EXPECT_EQ(requests(), (Frames{ActMotorFrame(4, 0), kStopTiltFrame, kStopPanFrame}));
    }
}

TEST_F(MotionHoldTest, ThePanelLosingTheInputEndsAMouseHoldAsItEndsAKeyHold) {
    // Has no parent, so it is a window of its own and its activation takes the input from the
    // panel.
    QWidget other;
    other.resize(100, 100);
    const struct {
        const char* what;
        std::function<void(MotionHoldTest&)> take;
    } takers[] = {
        {"another window activated",
         [&other](MotionHoldTest&) {
             other.show();
             other.activateWindow();
             EXPECT_TRUE(QTest::qWaitForWindowActive(&other));
         }},
        {"the panel hidden", [](MotionHoldTest& t) { t.panel().hide(); }},
        {"the panel minimised", [](MotionHoldTest& t) { t.panel().showMinimized(); }},
    };
    for (const Hold& hold : holds()) {
        for (const auto& taker : takers) {
            SCOPED_TRACE(testing::Message() << hold.name << ", " << taker.what);
            // Undoes whichever taker ran last: the other window is hidden, the panel is shown
            // unminimised and active again. Without the wait, activation arriving late could
            // disturb the new hold.
            other.hide();
            panel().showNormal();
            panel().activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&panel()));
            head.clearRequests();
            hold.start(*this);
            ASSERT_EQ(requests(), Frames{ActMotorFrame(4, 1)});

            taker.take(*this);
            EXPECT_EQ(requests(), (Frames{ActMotorFrame(4, 1), kStopTiltFrame, kStopPanFrame}));
            // For the mouse hold the button has not been released yet, so the panel itself must
            // have let the arrow go up.
            EXPECT_FALSE(pad(IDC_PAD_RIGHT)->isDown());

            // The release that comes late is not the operator's letting go of a new hold.
            hold.end(*this);
            EXPECT_EQ(requests().size(), 3u);
            // Losing the input stops the motion but keeps the link, unlike the endings that close
            // the panel or disconnect.
            EXPECT_TRUE(panel().IsConnected());
        }
    }
}
