// What may stand where a settings file is expected besides a plain file: a named pipe, a device,
// a file far too large, a symbolic link into another folder. Reading never blocks or grows
// without end, and a write never replaces anything but a plain file.
#include "common/private_profile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>

namespace {

const QByteArray kSettings = "[CONNECTION]\nCONN=1\n[SPEED]\nA=1\n";

bool WriteFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// kSettings followed by comment lines up to `size` bytes.
QByteArray PaddedSettings(qsizetype size) {
    QByteArray text = kSettings;
    while (text.size() < size) {
        text += "; " + QByteArray(60, '-') + "\n";
    }
    return text;
}

QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

QByteArray LinkText(const QString& path) {
    char text[4096];
    const ssize_t length = readlink(QFile::encodeName(path).constData(), text, sizeof text);
    return length < 0 ? QByteArray() : QByteArray(text, length);
}

}  // namespace

TEST(ProfileFileKinds, WhatIsNoPlainFileOfSettingsSizeReadsAsMissingAndStays) {
    QTemporaryDir folder;
    const struct {
        const char* name;
        std::function<bool(const QByteArray&)> make;
    } cases[] = {
        // Without a writer, a blocking open of a pipe never returns.
        {"named pipe", [](const QByteArray& path) { return mkfifo(path.constData(), 0600) == 0; }},
        // Never ends: a reader that takes all there is grows until it aborts.
        {"link to /dev/zero",
         [](const QByteArray& path) { return symlink("/dev/zero", path.constData()) == 0; }},
        {"larger than any settings file",
         [](const QByteArray& path) {
             return WriteFile(QFile::decodeName(path), PaddedSettings(32 << 20));
         }},
    };
    int made = 0;
    for (const auto& c : cases) {
        const QString path = folder.filePath(QStringLiteral("setting%1.ini").arg(++made));
        const QByteArray native = QFile::encodeName(path);
        ASSERT_TRUE(c.make(native)) << c.name;
        struct stat before {};
        ASSERT_EQ(lstat(native.constData(), &before), 0);

        EXPECT_EQ(GetPrivateProfileInt("CONNECTION", "CONN", 7, path), 7) << c.name;
        EXPECT_EQ(GetPrivateProfileString("CONNECTION", "CONN", "none", path), "none") << c.name;
        EXPECT_TRUE(GetPrivateProfileSection("SPEED", path).isEmpty()) << c.name;
        EXPECT_FALSE(WritePrivateProfileString("CONNECTION", "CONN", "0", path)) << c.name;

        struct stat after {};
        ASSERT_EQ(lstat(native.constData(), &after), 0) << c.name;
        EXPECT_EQ(after.st_ino, before.st_ino) << c.name << " was replaced";
        EXPECT_EQ(after.st_mode, before.st_mode) << c.name;
        EXPECT_EQ(after.st_size, before.st_size) << c.name;
    }
    EXPECT_EQ(Entries(folder.path()).size(), std::size(cases)) << "no temporary file stays";

    // The limit is generous: a settings file with a long history of comments is still one.
    const QString large = folder.filePath("large.ini");
    ASSERT_TRUE(WriteFile(large, PaddedSettings(512 << 10)));
    EXPECT_EQ(GetPrivateProfileInt("CONNECTION", "CONN", 7, large), 1);
    EXPECT_TRUE(WritePrivateProfileString("CONNECTION", "CONN", "0", large));
    EXPECT_EQ(GetPrivateProfileInt("CONNECTION", "CONN", 7, large), 0);
}

TEST(ProfileFileKinds, AWriteGoesThroughSymbolicLinksAndKeepsThem) {
    // The panel's setting.ini is a link into a dotfiles folder, directly or through another link.
    const struct {
        const char* name;
        QList<std::pair<const char*, const char*>> links;  // where, what it says
        bool targetExists;
    } cases[] = {
        {"relative link", {{"panel/setting.ini", "../dotfiles/setting.ini"}}, true},
        {"absolute link", {{"panel/setting.ini", "@/dotfiles/setting.ini"}}, true},
        {"link to a link",
         {{"panel/setting.ini", "../dotfiles/current.ini"},
          {"dotfiles/current.ini", "setting.ini"}},
         true},
        {"link to a file not there yet", {{"panel/setting.ini", "../dotfiles/setting.ini"}}, false},
    };
    for (const auto& c : cases) {
        QTemporaryDir root;
        ASSERT_TRUE(QDir(root.path()).mkdir("panel") && QDir(root.path()).mkdir("dotfiles"));
        const QString target = root.filePath("dotfiles/setting.ini");
        if (c.targetExists) {
            ASSERT_TRUE(WriteFile(target, "[A]\nx=1\n"));
        }
        for (const auto& [where, what] : c.links) {
            const QByteArray text = QByteArray(what).startsWith('@')
                                        ? QFile::encodeName(root.path()) + (what + 1)
                                        : QByteArray(what);
            ASSERT_EQ(
                symlink(text.constData(), QFile::encodeName(root.filePath(where)).constData()), 0);
        }
        const QString path = root.filePath("panel/setting.ini");
        const QByteArray linkBefore = LinkText(path);

        ASSERT_TRUE(WritePrivateProfileString("A", "y", "2", path)) << c.name;
        EXPECT_EQ(LinkText(path), linkBefore) << c.name << ": the link must stay a link";
        EXPECT_EQ(ReadFile(target), c.targetExists ? "[A]\nx=1\ny=2\n" : "[A]\ny=2\n") << c.name;
        EXPECT_EQ(GetPrivateProfileInt("A", "y", 0, path), 2) << c.name;
        EXPECT_EQ(Entries(root.filePath("panel")), QStringList{"setting.ini"}) << c.name;
        QStringList dotfiles{"setting.ini"};
        if (c.links.size() > 1) {
            dotfiles.prepend("current.ini");
        }
        EXPECT_EQ(Entries(root.filePath("dotfiles")), dotfiles) << c.name;
    }
}

// A named pipe at the settings path is never opened, not even for a moment: the reader checks
// the kind first. (inotify reports every open of the pipe.)
TEST(ProfileFileKinds, TheReaderNeverOpensAPipe) {
    QTemporaryDir folder;
    const QByteArray pipe = QFile::encodeName(folder.filePath("setting.ini"));
    ASSERT_EQ(mkfifo(pipe.constData(), 0600), 0);
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, pipe.constData(), IN_OPEN), 0);

    EXPECT_EQ(GetPrivateProfileInt("CONNECTION", "CONN", 7, QFile::decodeName(pipe)), 7);
    EXPECT_TRUE(GetPrivateProfileSection("SPEED", QFile::decodeName(pipe)).isEmpty());
    EXPECT_FALSE(WritePrivateProfileString("CONNECTION", "CONN", "0", QFile::decodeName(pipe)));
    EXPECT_EQ(ProfileWriteError(), "not a regular file");

    alignas(inotify_event) char events[4096];
    EXPECT_LT(read(watch, events, sizeof events), 0) << "the pipe was opened";
    close(watch);
}

// A writer that holds the folder longer than about 2 s (stuck, or stopped in a debugger) makes
// the next write fail visibly instead of freezing the panel; the old file stays whole.
TEST(ProfileFileKinds, AWriteWaitsForAnotherWriterAtMostAboutTwoSeconds) {
    QTemporaryDir folder;
    const QString path = folder.filePath("setting.ini");
    ASSERT_TRUE(WriteFile(path, kSettings));
    const int held = open(QFile::encodeName(folder.path()).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    const auto start = std::chrono::steady_clock::now();
    auto write = std::async(std::launch::async, [&path] {
        const bool written = WritePrivateProfileString("CONNECTION", "CONN", "0", path);
        return std::make_pair(written, ProfileWriteError());
    });
    const bool ended = write.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    const auto waited = std::chrono::steady_clock::now() - start;
    close(held);  // lets a writer that waits without limit end, so the test can report it
    ASSERT_TRUE(ended) << "the write waited without limit";
    const auto [written, reason] = write.get();
    EXPECT_FALSE(written);
    EXPECT_EQ(reason, "another program kept its folder locked");
    EXPECT_GE(waited, std::chrono::milliseconds(1500));
    EXPECT_LT(waited, std::chrono::seconds(5));
    EXPECT_EQ(ReadFile(path), kSettings);
    EXPECT_EQ(Entries(folder.path()), QStringList{"setting.ini"});

    EXPECT_TRUE(WritePrivateProfileString("CONNECTION", "CONN", "0", path));
    EXPECT_EQ(GetPrivateProfileInt("CONNECTION", "CONN", 7, path), 0);
}
