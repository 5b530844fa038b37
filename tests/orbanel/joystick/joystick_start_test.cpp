// When the panel takes its controller: not while it builds its window, but as soon as the window
// has been drawn, without waiting for CONNECT.
#include "joystick_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>

TEST_F(JoystickTest, TheControllerIsTakenOnceThePanelHasBeenDrawn) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel()));
    QElapsedTimer waited;
    waited.start();
    while (!panel().HasJoystick() && waited.elapsed() < 2000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_TRUE(panel().HasJoystick());
    EXPECT_FALSE(panel().JoystickPollTimer().isActive()) << "polled before CONNECT";
    EXPECT_FALSE(control(IDC_JOYSTICK)->isEnabled());
    // The wait cursor is made at the same time; it does not stay up.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(JoystickTest, BuildingThePanelLeavesTheControllerAlone) {
    CZandorDlg hidden;
    QCoreApplication::processEvents();
    EXPECT_FALSE(hidden.HasJoystick());
}
