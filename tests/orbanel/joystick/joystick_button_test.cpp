// The joystick buttons: one action per press, the speed levels with their sliders, home and
// presets with the marker, and the latches across CONNECT and across a new assignment.
#include "joystick_fixture.h"

#include "app/preset_grid.h"
#include "joystick/joystick_dlg.h"

#include <QComboBox>
#include <QSlider>
#include <QTest>

using Frames = std::vector<headsim::Bytes>;

class JoystickButtonTest : public JoystickTest {
  protected:
    bool markerVisible() { return control(IDC_MARKER_TOP)->isVisible(); }
    QPoint markerAt() { return control(IDC_MARKER_TOP)->pos(); }
    QPoint cellOf(int preset) { return PresetCell(DialogUnits(&panel()), preset).topLeft(); }
};

TEST_F(JoystickButtonTest, SpeedButtonsSetTheLevelOncePerPress) {
    connectJoystick();
    for (int button = 1; button <= 8; ++button) {
        const bool pan = button <= 4;
        const auto level = static_cast<uint8_t>(pan ? button : button - 4);
        stick.setButton(button, true);
        EXPECT_EQ(ticks(3), Frames{SetMotorSpeed(pan ? 4 : 0, level)}) << "button " << button;
        EXPECT_EQ(head.speedLevel(pan ? 4 : 0), level);
        QSlider* slider = pan ? panel().PanSpeedSlider() : panel().TiltSpeedSlider();
        EXPECT_EQ(slider->value(), level) << "button " << button;
        stick.setButton(button, false);
        EXPECT_TRUE(ticks(1).empty());
    }
    // The next press needs a tick that saw the button released.
    stick.setButton(2, true);
    tick();
    stick.setButton(2, false);
    stick.setButton(2, true);
    EXPECT_TRUE(ticks(1).empty());
    stick.setButton(2, false);
    tick();
    stick.setButton(2, true);
    EXPECT_EQ(ticks(1), Frames{SetMotorSpeed(4, 2)});
}

TEST_F(JoystickButtonTest, HomeLeavesTheMarkerAndPresetShowsIt) {
    connectJoystick();
    // Button 12 is PRESET3 and button 9 HOME POSITION unless assigned otherwise.
    stick.setButton(12, true);
    EXPECT_EQ(ticks(1), Frames{MovePresetPos(3)});
    EXPECT_TRUE(markerVisible());
    EXPECT_EQ(markerAt(), cellOf(3));
    stick.setButton(12, false);

    stick.setButton(9, true);
    EXPECT_EQ(ticks(1), Frames{MoveUserHP()});
    EXPECT_TRUE(markerVisible());
    EXPECT_EQ(markerAt(), cellOf(3));

    // Buttons 10 and 11 recall presets 1 and 2.
    stick.setButton(10, true);
    stick.setButton(11, true);
    EXPECT_EQ(ticks(1), (Frames{MovePresetPos(1), MovePresetPos(2)}));
    EXPECT_EQ(markerAt(), cellOf(2));
}

TEST_F(JoystickButtonTest, FunctionNoneIgnoresAndUnknownFunctionOnlyLatches) {
    home.writeSettings("[JOYSTICK]\nBUTTON_1_FUNC=0\nBUTTON_2_FUNC=18\n");
    connectJoystick();
    stick.setButton(1, true);
    stick.setButton(2, true);
    EXPECT_TRUE(ticks(3).empty());

    // Both held while the assignment changes to PAN SPEED1 and PAN SPEED2: button 1 was never
    // latched and acts at once, button 2 waits for its next press.
    onModal([](QDialog& dialog) {
        PickEntry(FindControl<QComboBox>(&dialog, IDC_JOY_BUTTON1), 1);
        PickEntry(FindControl<QComboBox>(&dialog, IDC_JOY_BUTTON1 + 1), 1);
        QTest::mouseClick(FindControl<QAbstractButton>(&dialog, IDC_JOY_SET), Qt::LeftButton);
        QTest::mouseClick(FindControl<QAbstractButton>(&dialog, 2), Qt::LeftButton);
        return dialog.result();
    });
    click(IDC_JOYSTICK);
    EXPECT_EQ(ticks(2), Frames{SetMotorSpeed(4, 1)});
    stick.setButton(2, false);
    tick();
    stick.setButton(2, true);
    EXPECT_EQ(ticks(1), Frames{SetMotorSpeed(4, 1)});
}

TEST_F(JoystickButtonTest, ButtonHeldAcrossConnectActsOnTheFirstTick) {
    stick.setButton(4, true);
    connectJoystick();
    EXPECT_EQ(ticks(2), Frames{SetMotorSpeed(4, 4)});
    // Still held through DISCONNECT and a new CONNECT: the latch starts over.
    click(IDC_DISCONNECT);
    connectJoystick();
    EXPECT_EQ(ticks(2), Frames{SetMotorSpeed(4, 4)});
}

TEST_F(JoystickButtonTest, NewAssignmentKeepsMotionStatesAndLatches) {
    connectJoystick();
    stick.setAxis(kAxisX, kRightOrDown);
    stick.setButton(3, true);
    ASSERT_EQ(ticks(1), (Frames{ActMotor(4, 1), SetMotorSpeed(4, 3)}));

    // The dialog is left with EXIT and nothing stored: the panel reloads all the same.
    onModal([](QDialog& dialog) {
        QTest::mouseClick(FindControl<QAbstractButton>(&dialog, 2), Qt::LeftButton);
        return dialog.result();
    });
    click(IDC_JOYSTICK);
    EXPECT_TRUE(ticks(2).empty());
    stick.setAxis(kAxisX, kCentre);
    EXPECT_EQ(ticks(1), Frames{StopMotor(4)});
}
