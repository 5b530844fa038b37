// Test runner on a private X server: starts Xvfb on a free display (it picks the number itself),
// points the xcb platform at it, and stops it when the tests are done. Without Xvfb or xdotool
// the tests are skipped.
#include <QApplication>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include "joystick/joystick_module.h"
#include "x11_server.h"
#include "x11_session.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const bool tools = !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() &&
                       !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
    PrivateXServer xvfb;
    if (!tools || !xvfb.start()) {
        // Nothing to run on: the tests see it and skip.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else {
        qputenv("DISPLAY", xvfb.display().c_str());
        qputenv("QT_QPA_PLATFORM", "xcb");
        SetX11Available(true);
    }
    int result = 0;
    {
        QApplication app(argc, argv);
        SetJoystickModulePath(QStringLiteral(ORBANEL_JOYSTICK_MODULE));
        result = RUN_ALL_TESTS();
    }
    return result;
}
