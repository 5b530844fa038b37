// setting.ini written by a process that is killed at random moments: whenever the kill lands,
// the file holds either what it held before the interrupted write or what that write meant it to
// hold, never a cut or empty file; what killed writers leave behind does not pile up and does not
// get in the way of later writes.
#include "common/private_profile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>

#include <sys/file.h>

namespace {

constexpr int kKills = 200;
// A killed writer may leave its temporary file; the next writer removes it before it makes its
// own.
constexpr qsizetype kMaxStrayFiles = 1;

// setting.ini with COMMPORT = `port`, as the writer leaves it, is this text, the port number and
// kVersionTail. The notes make each write long enough that kills land inside writes, not only
// between them.
const QByteArray kVersionHead = "[CONNECTION]\nCONN=0\nCOMMPORT=";
const QByteArray kVersionTail = [] {
    QByteArray text =
        "\nIPADDR=10.0.0.7\n[JOYSTICK]\nAXIS_X_FUNC=1\nAXIS_Y_FUNC=2\nBUTTON_1_FUNC=10\n";
    text += "[NOTES]\n";
    for (int line = 0; line < 2000; ++line) {
        text += "NOTE" + QByteArray::number(line) + "=" + QByteArray(48, 'n') + "\n";
    }
    return text;
}();

QByteArray SettingsVersion(int port) {
    return kVersionHead + QByteArray::number(port) + kVersionTail;
}

// The COMMPORT of the version `text` is, or -1 when it is not a whole version.
int VersionOf(const QByteArray& text) {
    if (!text.startsWith(kVersionHead) || !text.endsWith(kVersionTail)) {
        return -1;
    }
    const QByteArray number =
        text.mid(kVersionHead.size(), text.size() - kVersionHead.size() - kVersionTail.size());
    bool ok = false;
    const int port = number.toInt(&ok);
    return ok && number == QByteArray::number(port) ? port : -1;
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList StrayFiles(const QString& folder) {
    QStringList names =
        QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.removeAll(QStringLiteral("setting.ini"));
    names.sort();
    return names;
}

// The writer helper: kills a process that is writing the settings file, on request.
class WriterKiller {
  public:
    explicit WriterKiller(const QString& path) {
        m_process.start(QStringLiteral(ORBANEL_SETTINGS_WRITER), {path});
        EXPECT_TRUE(m_process.waitForStarted(10'000));
    }
    ~WriterKiller() {
        m_process.closeWriteChannel();
        m_process.waitForFinished(10'000);
    }
    // Starts a writer and kills it `us` microseconds later; false when it had already stopped.
    bool killAfter(std::chrono::microseconds us) {
        m_process.write(QByteArray::number(static_cast<qint64>(us.count())) + '\n');
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(10'000)) {
                ADD_FAILURE() << "the writer helper did not answer";
                return false;
            }
        }
        const QByteArray answer = m_process.readLine().trimmed();
        EXPECT_EQ(answer, "killed") << m_process.readAllStandardError().data();
        return answer == "killed";
    }

  private:
    QProcess m_process;
};

}  // namespace

TEST(SettingsCrash, AKilledWriterLeavesTheOldOrTheNewFileAndNothingThatPilesUp) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("setting.ini"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(SettingsVersion(0));
    }
    WriterKiller killer(path);
    int last = 0;
    // Whether a kill left a whole old or new version, and no more leftovers than one.
    const auto check = [&](int kill) {
        const QByteArray text = ReadFile(path);
        const int version = VersionOf(text);
        ASSERT_NE(version, -1) << "kill " << kill << " left " << text.size()
                               << " bytes that are no whole version";
        ASSERT_GE(version, last) << "kill " << kill << " brought back an older version";
        last = version;
        ASSERT_LE(StrayFiles(folder.path()).size(), kMaxStrayFiles)
            << "kill " << kill << ": " << StrayFiles(folder.path()).join(' ').toStdString();
    };

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(testing::Message() << "random seed " << seed);
    std::mt19937 random(seed);
    // Kills land anywhere up to a limit that follows how long the writers take here (much longer
    // under a sanitizer or a loaded machine): it grows while kills find the file unchanged and
    // shrinks once they find it written, so that the kills keep landing before, inside and after
    // the writers' first writes.
    double limitUs = 1000;
    int unchanged = 0;
    for (int kill = 1; kill <= kKills; ++kill) {
        const int before = last;
        std::uniform_real_distribution<double> delay(0, limitUs);
        ASSERT_TRUE(killer.killAfter(std::chrono::microseconds(std::lround(delay(random)))));
        check(kill);
        if (HasFatalFailure()) {
            return;
        }
        unchanged += last == before ? 1 : 0;
        limitUs = std::clamp(limitUs * (last == before ? 1.1 : 0.9), 100.0, 1e6);
    }
    // Some kills cut a writer's first write short, others came after writes had gone through.
    EXPECT_GT(unchanged, 0);
    EXPECT_LT(unchanged, kKills);

    // Whatever the killed writers left, the next write goes through and is read back.
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("CONNECTION"), QStringLiteral("COMMPORT"),
                                          QStringLiteral("7"), path));
    EXPECT_EQ(ReadFile(path), SettingsVersion(7));
    EXPECT_EQ(
        GetPrivateProfileInt(QStringLiteral("CONNECTION"), QStringLiteral("COMMPORT"), 0, path), 7);
    EXPECT_EQ(StrayFiles(folder.path()), QStringList());
}

TEST(SettingsCrash, AWriteRemovesWhatDeadWritersLeftButNotWhatALiveOneIsWriting) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("setting.ini"));
    const auto write = [&path](const char* port) {
        return WritePrivateProfileString(QStringLiteral("CONNECTION"), QStringLiteral("COMMPORT"),
                                         QString::fromLatin1(port), path);
    };
    ASSERT_TRUE(write("1"));
    const QStringList left{".setting.ini.orbanel-partial-Ab12Cd34Ef",
                           ".setting.ini.orbanel-partial-0000000000"};
    const QString live = QStringLiteral(".setting.ini.orbanel-partial-LiVe99LiVe");
    // Not partial files of this file by this program: kept whatever happens. Among them the
    // user's own files named as other programs name their temporary files.
    const QStringList others{
        "setting.ini.bak", "setting.ini.tmp-Ab12Cd", ".setting.ini.orbanel-partial-short",
        ".other.ini.orbanel-partial-Ab12Cd34Ef", ".setting.ini.velomuxctl-partial-Ab12Cd34Ef"};
    for (const QString& name : left + QStringList{live} + others) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[CONNECTION]\nCOMMPORT=");  // cut short where its writer died
    }
    // Held as its writer holds it while filling it.
    QFile liveFile(folder.filePath(live));
    ASSERT_TRUE(liveFile.open(QIODevice::ReadOnly));
    ASSERT_EQ(flock(liveFile.handle(), LOCK_EX | LOCK_NB), 0);

    ASSERT_TRUE(write("2"));
    QStringList expected = others + QStringList{live};
    expected.sort();
    EXPECT_EQ(StrayFiles(folder.path()), expected);
    EXPECT_EQ(
        GetPrivateProfileInt(QStringLiteral("CONNECTION"), QStringLiteral("COMMPORT"), 0, path), 2);

    // Its writer died: the next write takes it away too.
    liveFile.close();
    ASSERT_TRUE(write("3"));
    expected.removeAll(live);
    EXPECT_EQ(StrayFiles(folder.path()), expected);
}
