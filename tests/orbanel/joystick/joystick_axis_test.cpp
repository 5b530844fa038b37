// The joystick axes as switches: full deflection only at the exact ends, the centre band, the
// two-tick reversal, axes sharing one motor, the assignment codes, and a controller that is
// unplugged while it drives the head.
#include "joystick_fixture.h"

#include <QTest>

using Frames = std::vector<headsim::Bytes>;

class JoystickAxisTest : public JoystickTest {
  protected:
    // Centres every axis and lets the panel stop whatever the joystick had started.
    void centreAll() {
        for (int axis : {kAxisX, kAxisY, kAxisZ}) {
            stick.setAxis(axis, kCentre);
        }
        tick();
        head.clearRequests();
    }
};

TEST_F(JoystickAxisTest, OnlyTheExactEndsStartAMotion) {
    const struct {
        int axis;
        int position;
        Frames sent;
    } cases[] = {
        {kAxisX, 65534, {}},
        {kAxisX, 1, {}},
        {kAxisX, 40000, {}},
        {kAxisX, 65535, {ActMotor(4, 1)}},  // pan right
        {kAxisX, 0, {ActMotor(4, 0)}},      // pan left
        {kAxisY, 65534, {}},
        {kAxisY, 1, {}},
        {kAxisY, 65535, {ActMotor(0, 0)}},  // tilt down
        {kAxisY, 0, {ActMotor(0, 1)}},      // tilt up
        {kAxisZ, 0, {}},                    // Z does nothing unless assigned
        {kAxisZ, 65535, {}},
    };
    connectJoystick();
    for (const auto& c : cases) {
        centreAll();
        stick.setAxis(c.axis, c.position);
        EXPECT_EQ(ticks(1), c.sent) << "axis " << c.axis << " at " << c.position;
    }
    // The head really moves: the frames are not only sent but carried out.
    centreAll();
    stick.setAxis(kAxisX, kRightOrDown);
    stick.setAxis(kAxisY, kLeftOrUp);
    tick();
    EXPECT_EQ(head.motionDirection(4), 1);
    EXPECT_EQ(head.motionDirection(0), 1);
}

TEST_F(JoystickAxisTest, OnlyTheCentreBandStopsARunningMotion) {
    connectJoystick();
    const struct {
        int position;
        bool stops;
    } cases[] = {
        {32255, false}, {33025, false}, {20000, false}, {1, false},
        {65534, false}, {32256, true},  {33024, true},  {kCentre, true},
    };
    for (const auto& c : cases) {
        centreAll();
        stick.setAxis(kAxisX, kRightOrDown);
        stick.setAxis(kAxisY, kLeftOrUp);
        ASSERT_EQ(ticks(1), (Frames{ActMotor(4, 1), ActMotor(0, 1)}));

        stick.setAxis(kAxisX, c.position);
        stick.setAxis(kAxisY, c.position);
        const Frames expected = c.stops ? Frames{StopMotor(4), StopMotor(0)} : Frames{};
        EXPECT_EQ(ticks(3), expected) << "position " << c.position;
        EXPECT_EQ(head.motionDirection(4), c.stops ? -1 : 1) << "position " << c.position;
    }
}

TEST_F(JoystickAxisTest, HeldStickCostsNoLinkTraffic) {
    connectJoystick();
    stick.setAxis(kAxisX, kLeftOrUp);
    EXPECT_EQ(ticks(1), Frames{ActMotor(4, 0)});
    EXPECT_TRUE(ticks(20).empty());
    stick.setAxis(kAxisX, kCentre);
    EXPECT_EQ(ticks(1), Frames{StopMotor(4)});
    EXPECT_TRUE(ticks(20).empty());
}

TEST_F(JoystickAxisTest, ReversalStopsOnTheFirstTickAndStartsOnTheSecond) {
    connectJoystick();
    stick.setAxis(kAxisX, kLeftOrUp);
    EXPECT_EQ(ticks(1), Frames{ActMotor(4, 0)});
    EXPECT_EQ(head.motionDirection(4), 0);

    stick.setAxis(kAxisX, kRightOrDown);
    EXPECT_EQ(ticks(1), Frames{StopMotor(4)});
    EXPECT_EQ(head.motionDirection(4), -1);
    EXPECT_EQ(ticks(1), Frames{ActMotor(4, 1)});
    EXPECT_EQ(head.motionDirection(4), 1);
    EXPECT_TRUE(ticks(1).empty());
}

TEST_F(JoystickAxisTest, TwoAxesOnPanShareOneMotionState) {
    home.writeSettings("[JOYSTICK]\nAXIS_Y_FUNC=1\n");
    connectJoystick();
    // X at its end starts pan, Y in the centre band stops it again, on every tick.
    stick.setAxis(kAxisX, kRightOrDown);
    EXPECT_EQ(ticks(3), (Frames{ActMotor(4, 1), StopMotor(4), ActMotor(4, 1), StopMotor(4),
                                ActMotor(4, 1), StopMotor(4)}));
    // Y between the band and its end leaves X's motion alone; the tilt motor is untouched.
    stick.setAxis(kAxisY, 20000);
    EXPECT_EQ(ticks(2), Frames{ActMotor(4, 1)});
    // Y at the other end counts X's motion as a reversal and stops it; from then on X starts
    // it and Y stops it on every tick.
    stick.setAxis(kAxisY, kLeftOrUp);
    EXPECT_EQ(ticks(3),
              (Frames{StopMotor(4), ActMotor(4, 1), StopMotor(4), ActMotor(4, 1), StopMotor(4)}));
}

TEST_F(JoystickAxisTest, EveryAxisCodeButNoneAndPanDrivesTilt) {
    const struct {
        const char* code;
        Frames atMinimum;
    } cases[] = {
        {"0", {}},
        {"1", {ActMotor(4, 0)}},
        {"2", {ActMotor(0, 1)}},
        {"5", {ActMotor(0, 1)}},
        {"-1", {ActMotor(0, 1)}},
        {"7", {ActMotor(0, 1)}},
    };
    for (const auto& c : cases) {
        home.writeSettings(QByteArray("[JOYSTICK]\nAXIS_X_FUNC=") + c.code + "\nAXIS_Y_FUNC=0\n");
        connectJoystick();
        stick.setAxis(kAxisX, kLeftOrUp);
        stick.setAxis(kAxisY, kLeftOrUp);
        EXPECT_EQ(ticks(1), c.atMinimum) << "AXIS_X_FUNC=" << c.code;
        stick.setAxis(kAxisX, kCentre);
        stick.setAxis(kAxisY, kCentre);
        tick();
        click(IDC_DISCONNECT);
    }
}

TEST_F(JoystickAxisTest, StartingMotionHidesThePresetMarker) {
    connectJoystick();
    click(kPresetButtonIds[5]);
    ASSERT_TRUE(control(IDC_MARKER_TOP)->isVisible());
    stick.setAxis(kAxisY, kRightOrDown);
    tick();
    EXPECT_FALSE(control(IDC_MARKER_TOP)->isVisible());
}

TEST_F(JoystickAxisTest, UnpluggedJoystickStopsTheMotionsItStarted) {
    connectJoystick();
    stick.setAxis(kAxisX, kRightOrDown);
    stick.setAxis(kAxisY, kLeftOrUp);
    ASSERT_EQ(ticks(1), (Frames{ActMotor(4, 1), ActMotor(0, 1)}));

    // Tilt first, as every other path stops the head.
    stick.detach();
    EXPECT_EQ(ticks(1), (Frames{StopMotor(0), StopMotor(4)}));
    EXPECT_EQ(head.motionDirection(4), -1);
    EXPECT_EQ(head.motionDirection(0), -1);
    EXPECT_TRUE(ticks(5).empty());

    // Plugged in again, it is taken up on one tick and read from the next.
    stick.attach();
    stick.setAxis(kAxisX, kLeftOrUp);
    EXPECT_TRUE(ticks(1).empty());
    EXPECT_EQ(ticks(1), Frames{ActMotor(4, 0)});
}

TEST_F(JoystickAxisTest, UnpluggedJoystickStopsItsOwnMotionAndThePadWaitsForIt) {
    connectJoystick();
    stick.setAxis(kAxisX, kLeftOrUp);
    tick();
    // One input drives the head at a time: the pad's press while the stick runs pan sends nothing.
    auto* up = control(IDC_PAD_UP);
    const size_t before = requests().size();
    QTest::mousePress(up, Qt::LeftButton);
    EXPECT_EQ(requests().size(), before);
    EXPECT_EQ(head.motionDirection(0), -1);
    // Losing the stick stops the axis it ran, and only that one.
    stick.detach();
    EXPECT_EQ(ticks(1), Frames{StopMotor(4)});
    QTest::mouseRelease(up, Qt::LeftButton);
    // The pad is free again once the stick's motion has ended.
    QTest::mousePress(up, Qt::LeftButton);
    EXPECT_EQ(head.motionDirection(0), 1);
    QTest::mouseRelease(up, Qt::LeftButton);
    EXPECT_EQ(head.motionDirection(0), -1);
}
