// Two panels running at once share setting.ini: each write reads the file, changes its keys and
// puts the new version in place, and no write may undo another's, whenever they overlap.
#include "common/private_profile.h"
#include "joystick/joystick_assignment.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

TEST(SettingsConcurrency, TwoProcessesWritingDifferentKeysLoseNone) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("setting.ini"));
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("CONNECTION"), QStringLiteral("CONN"),
                                          QStringLiteral("0"), path));
    // Each writer sets KEYS/<its letter><n> to n for n = 0 .. kWrites - 1, one write each, so
    // every key's only write is also its last one.
    constexpr int kWrites = 150;
    const QStringList letters{QStringLiteral("A"), QStringLiteral("B")};
    std::vector<std::unique_ptr<QProcess>> writers;
    for (const QString& letter : letters) {
        writers.push_back(std::make_unique<QProcess>());
        writers.back()->start(QStringLiteral(ORBANEL_SETTINGS_WRITER),
                              {path, letter, QString::number(kWrites)});
    }
    for (auto& writer : writers) {
        ASSERT_TRUE(writer->waitForFinished(120'000));
        EXPECT_EQ(writer->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(writer->exitCode(), 0) << writer->readAllStandardError().toStdString();
    }
    for (const QString& letter : letters) {
        QStringList lost;
        for (int n = 0; n < kWrites; ++n) {
            if (GetPrivateProfileInt(QStringLiteral("KEYS"), letter + QString::number(n), -1,
                                     path) != n) {
                lost << letter + QString::number(n);
            }
        }
        EXPECT_TRUE(lost.isEmpty())
            << lost.size() << " keys lost: " << lost.join(' ').toStdString();
    }
    EXPECT_EQ(GetPrivateProfileInt(QStringLiteral("CONNECTION"), QStringLiteral("CONN"), -1, path),
              0);
}

// Three panels on three heads store their connections and assignments at once, in their own
// sections of the one file: each ends with its last choice, and the panel without a head name
// keeps its sections as they were.
TEST(SettingsConcurrency, ThreePanelsOnThreeHeadsKeepEachOthersSections) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("setting.ini"));
    ASSERT_TRUE(WritePrivateProfileStrings(QStringLiteral("CONNECTION"),
                                           {{QStringLiteral("CONN"), QStringLiteral("1")},
                                            {QStringLiteral("IPADDR"), QStringLiteral("10.0.0.7")}},
                                           path));
    constexpr int kWrites = 60;
    const QStringList heads{QStringLiteral("A"), QStringLiteral("cam-2"), QStringLiteral("C_3")};
    std::vector<std::unique_ptr<QProcess>> panels;
    for (const QString& head : heads) {
        panels.push_back(std::make_unique<QProcess>());
        panels.back()->start(QStringLiteral(ORBANEL_SETTINGS_WRITER),
                             {path, QStringLiteral("--head"), head, QString::number(kWrites)});
    }
    for (auto& panel : panels) {
        ASSERT_TRUE(panel->waitForFinished(120'000));
        EXPECT_EQ(panel->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(panel->exitCode(), 0) << panel->readAllStandardError().toStdString();
    }
    for (const QString& head : heads) {
        const QString connection = QStringLiteral("CONNECTION ") + head;
        EXPECT_EQ(GetPrivateProfileInt(connection, QStringLiteral("COMMPORT"), -1, path), kWrites)
            << head.toStdString();
        EXPECT_EQ(GetPrivateProfileInt(connection, QStringLiteral("CONN"), -1, path), 0);
        const QList<QByteArray> joystick =
            GetPrivateProfileSection(QStringLiteral("JOYSTICK ") + head, path);
        EXPECT_EQ(joystick.size(), kJoyAssignmentCount) << head.toStdString();
        for (int slot = 0; slot < kJoyAssignmentCount; ++slot) {
            EXPECT_EQ(GetPrivateProfileInt(QStringLiteral("JOYSTICK ") + head,
                                           JoyAssignmentKey(slot), -1, path),
                      kWrites % 18)
                << head.toStdString() << " slot " << slot;
        }
    }
    EXPECT_EQ(
        GetPrivateProfileString(QStringLiteral("CONNECTION"), QStringLiteral("IPADDR"), {}, path),
        QStringLiteral("10.0.0.7"));
    EXPECT_TRUE(GetPrivateProfileSection(QStringLiteral("JOYSTICK"), path).isEmpty());
}
