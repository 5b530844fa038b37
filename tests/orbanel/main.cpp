// Test runner: one QApplication for all tests, offscreen unless a platform is named. A build may
// name another default: Wine keeps QT_ variables from Windows programs, and Qt for Windows here
// has no offscreen platform.
#include <QApplication>

#include <gtest/gtest.h>

#include "common/dialog_units.h"
#include "joystick/joystick_module.h"

#ifndef ORBANEL_TEST_PLATFORM
#define ORBANEL_TEST_PLATFORM "offscreen"
#endif

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", ORBANEL_TEST_PLATFORM);
    }
    UseWholeDevicePixels();
    QApplication app(argc, argv);
    SetJoystickModulePath(QStringLiteral(ORBANEL_JOYSTICK_MODULE));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
