// What the panel finds where its joystick module should be. Anything but a regular file is
// passed over at once: a named pipe there would hold the panel's start until something wrote to
// it.
#include "joystick/joystick_module.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>

namespace {

using namespace std::chrono_literals;

struct ModuleCase {
    const char* name;
    // Puts something at `path`; false when it could not.
    std::function<bool(const QString& path, const QString& fifo)> make;
    bool loads;
};

bool MakeFifo(const QString& path) {
    return mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

const ModuleCase kModuleCases[] = {
    {"a named pipe", [](const QString& path, const QString&) { return MakeFifo(path); }, false},
    {"a link to a named pipe",
     [](const QString& path, const QString& fifo) {
         return MakeFifo(fifo) && QFile::link(fifo, path);
     },
     false},
    {"a folder", [](const QString& path, const QString&) { return QDir().mkpath(path); }, false},
    {"nothing", [](const QString&, const QString&) { return true; }, false},
    {"a link to the module",
     [](const QString& path, const QString&) {
         return QFile::link(QStringLiteral(ORBANEL_JOYSTICK_MODULE), path);
     },
     true},
};

TEST(JoystickModule, OnlyARegularFileIsLoadedAndNothingElseHoldsTheCaller) {
    for (const ModuleCase& c : kModuleCases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("orbanel-joystick.so"));
        const QString fifo = dir.filePath(QStringLiteral("pipe"));
        ASSERT_TRUE(c.make(path, fifo)) << c.name;

        auto loading = std::async(std::launch::async, [&] { return LoadJoyLayer(path); });
        if (loading.wait_for(2s) != std::future_status::ready) {
            ADD_FAILURE() << c.name << ": the load waits on the pipe";
            // Opening the other end and closing it again gives the waiting reader its end of
            // file, so the test ends.
            for (const QString& pipe : {path, fifo}) {
                const int fd = open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    close(fd);
                }
            }
        }
        EXPECT_EQ(loading.get() != nullptr, c.loads) << c.name;
    }
}

TEST(JoystickModule, OnlyAFullPathIsLoadedNeverTheCurrentFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("modules")));
    for (const char* name : {"orbanel-joystick.so", "modules/orbanel-joystick.so"}) {
        ASSERT_TRUE(QFile::link(QStringLiteral(ORBANEL_JOYSTICK_MODULE),
                                dir.filePath(QLatin1String(name))));
    }
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    for (const char* name : {"orbanel-joystick.so", "modules/orbanel-joystick.so"}) {
        EXPECT_EQ(LoadJoyLayer(QLatin1String(name)), nullptr) << name;
    }
    QDir::setCurrent(before);
    EXPECT_NE(LoadJoyLayer(dir.filePath(QStringLiteral("modules/orbanel-joystick.so"))), nullptr);
}

}  // namespace
