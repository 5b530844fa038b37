// The panel from the keyboard: the numeric keypad holds a pad button down while its key is held,
// 5 is HOME, Ctrl with the digits recalls presets; the keys act only where the buttons would, and
// leave every other key to the focused control.
#include "panel_fixture.h"

#include "app/preset_grid.h"

#include "app/panel_keys.h"
#include "app/pt_button.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QSlider>

namespace {

using Frames = std::vector<headsim::Bytes>;

const headsim::Bytes kStopTilt = RequestFrame(0x84, {0x00});
const headsim::Bytes kStopPan = RequestFrame(0x84, {0x04});
const headsim::Bytes kMoveHome = RequestFrame(0x8F);

headsim::Bytes ActMotor(uint8_t axis, uint8_t direction) {
    return RequestFrame(0x83, {axis, direction});
}

headsim::Bytes MovePreset(uint8_t preset) {
    return RequestFrame(0x92, {preset});
}

// A key event as the window system delivers it to the focused control.
struct Key {
    int key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    quint32 scanCode = 0;  // 0: a source that names no physical key
};

void Send(QWidget* to, QEvent::Type type, const Key& key, bool autoRepeat = false) {
    QKeyEvent event(type, key.key, key.modifiers, key.scanCode, 0, 0, QString(), autoRepeat);
    QApplication::sendEvent(to, &event);
}

Key Keypad(int digit) {
    return {Qt::Key_0 + digit, Qt::KeypadModifier};
}

// The widget that assistive tools know by `name` inside `root`, or none.
QObject* FindByAccessibleName(QAccessibleInterface* root, const QString& name) {
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface* child = root->child(i);
        if (child == nullptr) {
            continue;
        }
        if (child->text(QAccessible::Name) == name) {
            return child->object();
        }
        if (QObject* found = FindByAccessibleName(child, name)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

class PanelKeysTest : public PanelTest {
  protected:
    void SetUp() override {
        connectSerial();
        // The keys act while the panel has the keyboard; its loss counts as their release.
        panel().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&panel()));
    }

    // The focused control: the PAN SPEED slider, which has arrow and page keys of its own.
    QWidget* focused() {
        QWidget* slider = panel().PanSpeedSlider();
        slider->setFocus();
        return slider;
    }
    void press(const Key& key, bool autoRepeat = false) {
        Send(focused(), QEvent::KeyPress, key, autoRepeat);
    }
    // A release the window system marks as a repeat, or the operator's, which counts once the
    // window system can no longer be repeating the key.
    void release(const Key& key, bool autoRepeat = false) {
        Send(focused(), QEvent::KeyRelease, key, autoRepeat);
        if (!autoRepeat) {
            QTest::qWait(2 * CPanelKeys::kRepeatGapMs);
        }
    }
    bool markerAt(int preset) {
        QWidget* top = control(IDC_MARKER_TOP);
        return top->isVisible() &&
               top->pos() == PresetMarkerBars(DialogUnits(&panel()), preset)[0].topLeft();
    }
};

TEST_F(PanelKeysTest, KeypadHoldsItsPadButtonDownUntilReleased) {
    const struct {
        int digit;
        int id;
        uint8_t axis;
        uint8_t direction;
    } cases[] = {
        {7, IDC_PAD_UP_LEFT, 7, 0x10},  {8, IDC_PAD_UP, 0, 1},
        {9, IDC_PAD_UP_RIGHT, 7, 0x11}, {4, IDC_PAD_LEFT, 4, 0},
        {6, IDC_PAD_RIGHT, 4, 1},       {1, IDC_PAD_DOWN_LEFT, 7, 0x00},
        {2, IDC_PAD_DOWN, 0, 0},        {3, IDC_PAD_DOWN_RIGHT, 7, 0x01},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "keypad " << c.digit);
        head.clearRequests();
        click(kPresetButtonIds[0]);
        head.clearRequests();
        auto* button = control<CPtButton>(c.id);
        const int speed = panel().PanSpeedSlider()->value();

        press(Keypad(c.digit));
        const headsim::Bytes start = ActMotor(c.axis, c.direction);
        EXPECT_EQ(requests(), Frames{start});
        EXPECT_TRUE(button->isDown());
        EXPECT_FALSE(control(IDC_MARKER_TOP)->isVisible()) << "a press hides the marker";

        // Held: the window system repeats the key, as releases and presses marked as repeats,
        // or (as X11 may) not marked, a press following its release at once.
        for (int i = 0; i < 3; ++i) {
            release(Keypad(c.digit), true);
            press(Keypad(c.digit), true);
            Send(focused(), QEvent::KeyRelease, Keypad(c.digit));
            press(Keypad(c.digit));
        }
        EXPECT_EQ(requests(), Frames{start}) << "a repeat sent something";
        EXPECT_TRUE(button->isDown());

        release(Keypad(c.digit));
        EXPECT_EQ(requests(), (Frames{start, kStopTilt, kStopPan}));
        EXPECT_FALSE(button->isDown());
        EXPECT_EQ(panel().PanSpeedSlider()->value(), speed) << "the focused slider took the key";
    }
}

TEST_F(PanelKeysTest, LosingTheKeyboardWhileAKeyIsHeldStops) {
    panel().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel()));
    press(Keypad(9));
    ASSERT_EQ(requests(), Frames{ActMotor(7, 0x11)});

    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_EQ(requests(), (Frames{ActMotor(7, 0x11), kStopTilt, kStopPan}));
    EXPECT_FALSE(control<CPtButton>(IDC_PAD_UP_RIGHT)->isDown());

    // The release, should it still arrive, has nothing left to stop.
    release(Keypad(9));
    EXPECT_EQ(requests().size(), 3u);
}

TEST_F(PanelKeysTest, OnePadKeyAtATimeAsWithTheMouse) {
    press(Keypad(8));
    press(Keypad(6));
    press(Keypad(5));
    release(Keypad(6));
    release(Keypad(5));
    EXPECT_EQ(requests(), Frames{ActMotor(0, 1)});
    release(Keypad(8));
    EXPECT_EQ(requests(), (Frames{ActMotor(0, 1), kStopTilt, kStopPan}));

    // Free again: the next key starts its own motion.
    head.clearRequests();
    press(Keypad(6));
    release(Keypad(6));
    EXPECT_EQ(requests(), (Frames{ActMotor(4, 1), kStopTilt, kStopPan}));
}

TEST_F(PanelKeysTest, KeypadFiveIsHomeOnce) {
    click(kPresetButtonIds[2]);
    head.clearRequests();
    press(Keypad(5));
    press(Keypad(5), true);
    Send(focused(), QEvent::KeyRelease, Keypad(5));
    press(Keypad(5));
    release(Keypad(5));
    EXPECT_EQ(requests(), Frames{kMoveHome});
    EXPECT_FALSE(control(IDC_MARKER_TOP)->isVisible());
}

TEST_F(PanelKeysTest, KeysWhileDisconnectedSendNothing) {
    click(IDC_DISCONNECT);
    head.clearRequests();
    for (int digit = 1; digit <= 9; ++digit) {
        press(Keypad(digit));
        release(Keypad(digit));
    }
    for (const Key& key : {Key{Qt::Key_1, Qt::ControlModifier},
                           Key{Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier}}) {
        press(key);
        release(key);
    }
    EXPECT_TRUE(requests().empty());
    EXPECT_FALSE(control(IDC_MARKER_TOP)->isVisible());
}

TEST_F(PanelKeysTest, SlidersAndTheFocusChainKeepTheirKeys) {
    QSlider* slider = panel().PanSpeedSlider();
    slider->setValue(2);
    // The arrows, also the keypad's own without Num Lock, move the focused slider, which sends
    // each level it shows.
    press({Qt::Key_Up});
    release({Qt::Key_Up});
    EXPECT_EQ(slider->value(), 3);
    press({Qt::Key_Down, Qt::KeypadModifier});
    release({Qt::Key_Down, Qt::KeypadModifier});
    EXPECT_EQ(slider->value(), 2);
    EXPECT_EQ(requests(), (std::vector<headsim::Bytes>{RequestFrame(0x86, {4, 3}),
                                                       RequestFrame(0x86, {4, 2})}));
    head.clearRequests();

    // Tab still walks the focus chain.
    panel().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel()));
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), slider);
    EXPECT_TRUE(requests().empty());
}

TEST_F(PanelKeysTest, CtrlDigitsRecallPresetsLikeTheButtons) {
    const auto ctrl = Qt::ControlModifier;
    const auto ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const struct {
        const char* name;
        Key key;
        int preset;
    } cases[] = {
        {"Ctrl+1", {Qt::Key_1, ctrl}, 1},
        {"Ctrl+5", {Qt::Key_5, ctrl}, 5},
        {"Ctrl+9", {Qt::Key_9, ctrl}, 9},
        {"Ctrl+0", {Qt::Key_0, ctrl}, 10},
        {"Ctrl+Shift+1, layout keeps the digit", {Qt::Key_1, ctrlShift}, 11},
        {"Ctrl+Shift+6, layout keeps the digit", {Qt::Key_6, ctrlShift}, 16},
        // Layouts that print a symbol above the digit report the symbol with Shift.
        {"Ctrl+Shift+1 as Ctrl+Shift+! with the key's scan code",
         {Qt::Key_Exclam, ctrlShift, 10},
         11},
        {"Ctrl+Shift+3 as Ctrl+Shift+# without a scan code", {Qt::Key_NumberSign, ctrlShift}, 13},
        {"Ctrl+Shift+6 as Ctrl+Shift+^", {Qt::Key_AsciiCircum, ctrlShift, 15}, 16},
        {"Ctrl+Shift+3 on a layout with another symbol", {Qt::Key_section, ctrlShift, 12}, 13},
        // Layouts whose digits need Shift give a symbol for the key without it.
        {"Ctrl+1 as Ctrl+&", {Qt::Key_Ampersand, ctrl, 10}, 1},
        {"Ctrl+0 as Ctrl+a-grave", {Qt::Key_Agrave, ctrl, 19}, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        head.clearRequests();
        press(c.key);
        press(c.key, true);
        release(c.key);
        EXPECT_EQ(requests(), Frames{MovePreset(static_cast<uint8_t>(c.preset))});
        EXPECT_TRUE(markerAt(c.preset));
    }

    // Combinations that are not shortcuts send nothing and leave the marker alone.
    const Key none[] = {
        {Qt::Key_1},                                          // a plain digit
        {Qt::Key_7, ctrlShift},                               // past preset 16
        {Qt::Key_Exclam, ctrlShift, 16},                      // the symbol on another key
        {Qt::Key_1, Qt::AltModifier},                         //
        {Qt::Key_1, ctrl | Qt::AltModifier},                  //
        {Qt::Key_1, ctrl | Qt::KeypadModifier},               // the keypad is the pad's
        {Qt::Key_1, Qt::ShiftModifier | Qt::KeypadModifier},  //
    };
    head.clearRequests();
    for (const Key& key : none) {
        press(key);
        release(key);
    }
    EXPECT_TRUE(requests().empty());
    EXPECT_TRUE(markerAt(std::rbegin(cases)->preset)) << "the marker moved";
}

TEST_F(PanelKeysTest, ButtonsAreNamedForAssistiveToolsAndTellTheirKeys) {
    head.setMemory(0x7000 + 8 * 3, {'L', 'O', 'B', 'B', 'Y'});
    head.setMemory(0x7000 + 8 * 12, {'S', 'T', 'A', 'G', 'E'});
    panel().UpdatePresetCaptions();
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&panel());
    ASSERT_NE(root, nullptr);

    const struct {
        const char* name;
        int id;
        const char* key;
    } cases[] = {
        {"UP-LEFT", IDC_PAD_UP_LEFT, "Keypad 7"},
        {"UP", IDC_PAD_UP, "Keypad 8"},
        {"UP-RIGHT", IDC_PAD_UP_RIGHT, "Keypad 9"},
        {"LEFT", IDC_PAD_LEFT, "Keypad 4"},
        {"HOME", IDC_HOME, "Keypad 5"},
        {"RIGHT", IDC_PAD_RIGHT, "Keypad 6"},
        {"DOWN-LEFT", IDC_PAD_DOWN_LEFT, "Keypad 1"},
        {"DOWN", IDC_PAD_DOWN, "Keypad 2"},
        {"DOWN-RIGHT", IDC_PAD_DOWN_RIGHT, "Keypad 3"},
        {"PRESET 1", kPresetButtonIds[0], "Ctrl+1"},
        {"PRESET 3 LOBBY", kPresetButtonIds[2], "Ctrl+3"},
        {"PRESET 10", kPresetButtonIds[9], "Ctrl+0"},
        {"PRESET 11", kPresetButtonIds[10], "Ctrl+Shift+1"},
        {"PRESET 12 STAGE", kPresetButtonIds[11], "Ctrl+Shift+2"},
        {"PRESET 16", kPresetButtonIds[15], "Ctrl+Shift+6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QObject* found = FindByAccessibleName(root, QString::fromUtf8(c.name));
        ASSERT_EQ(found, control(c.id));
        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(found);
        EXPECT_TRUE(button->text(QAccessible::Description).contains(QLatin1String(c.key)));
        EXPECT_TRUE(control(c.id)->toolTip().contains(QLatin1String(c.key)));
    }
    // A label that is cleared leaves the number alone in the name.
    head.setMemory(0x7000 + 8 * 3, {0});
    panel().UpdatePresetCaptions();
    EXPECT_EQ(FindByAccessibleName(root, QStringLiteral("PRESET 3")), control(kPresetButtonIds[2]));
}

TEST_F(PanelKeysTest, AShrunkOrCutLabelIsWholeInItsToolTip) {
    const struct {
        int preset;
        const char* label;
        const char* key;
    } cases[] = {
        {5, "WWWWWWWW", "Ctrl+5"},
        {16, "MMMMMMMM", "Ctrl+Shift+6"},
        {2, "GATE", "Ctrl+2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QByteArray label(c.label);
        head.setMemory(static_cast<uint16_t>(0x7000 + 8 * c.preset),
                       headsim::Bytes(label.begin(), label.end()));
        panel().UpdatePresetCaptions();
        const QString tip = control(kPresetButtonIds[static_cast<size_t>(c.preset - 1)])->toolTip();
        EXPECT_TRUE(tip.contains(QStringLiteral("PRESET %1 %2").arg(c.preset).arg(c.label)))
            << tip.toStdString();
        EXPECT_TRUE(tip.contains(QLatin1String(c.key))) << tip.toStdString();
    }
}
