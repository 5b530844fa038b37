// Two panels running at once share setting.ini: each write reads the file, changes its keys and
// puts the new version in place, and no write may undo another's, whenever they overlap.
#include "common/private_profile.h"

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
