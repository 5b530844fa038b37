// Test runner: one QApplication for all tests, offscreen unless a platform is named.
#include <QApplication>

#include <gtest/gtest.h>

#include "joystick/joy_device.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    SetJoystickModulePath(QStringLiteral(ORBANEL_JOYSTICK_MODULE));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
