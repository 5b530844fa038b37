// The --head argument: which names a panel takes, and what it says about the others.
#include "common/head_name.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

struct ArgumentCase {
    QStringList arguments;  // after the program's name
    bool accepted;
    QString name;       // when accepted
    QString errorPart;  // a part of the message when refused
};

}  // namespace

TEST(HeadArgument, NamesAcceptedAndRefused) {
    const QString longest(kHeadNameMaxLength, QLatin1Char('a'));
    const ArgumentCase cases[] = {
        {{}, true, {}, {}},
        {{"-platform", "offscreen"}, true, {}, {}},
        {{"--head", "studio-1_B"}, true, "studio-1_B", {}},
        {{"--head=Cam2"}, true, "Cam2", {}},
        {{"--head", longest}, true, longest, {}},
        {{"--head", longest + "a"}, false, {}, "longer than 32"},
        {{"--head"}, false, {}, "needs a head name"},
        {{"--head", ""}, false, {}, "empty"},
        {{"--head="}, false, {}, "empty"},
        {{"--head", "a b"}, false, {}, "only letters"},
        {{"--head", "A]"}, false, {}, "only letters"},
        {{"--head", "../x"}, false, {}, "only letters"},
        {{"--head", QString::fromUtf8("kamera\xc3\xa9")}, false, {}, "only letters"},
        {{"--head", "A", "--head", "B"}, false, {}, "more than once"},
    };
    for (const ArgumentCase& c : cases) {
        QString name = QStringLiteral("stale");
        QString error;
        const bool accepted =
            ParseHeadArgument(QStringList{QStringLiteral("orbanel")} + c.arguments, &name, &error);
        const std::string label = c.arguments.join(' ').toStdString();
        EXPECT_EQ(accepted, c.accepted) << label << ": " << error.toStdString();
        if (c.accepted) {
            EXPECT_EQ(name.toStdString(), c.name.toStdString()) << label;
        } else {
            EXPECT_TRUE(error.contains(c.errorPart)) << label << ": " << error.toStdString();
        }
    }
}

TEST(HeadArgument, SectionsAndTitleCarryTheName) {
    SetHeadName({});
    EXPECT_EQ(HeadSection(QStringLiteral("CONNECTION")), QStringLiteral("CONNECTION"));
    EXPECT_EQ(TitleWithHeadName(QStringLiteral("Orbanel")), QStringLiteral("Orbanel"));
    SetHeadName(QStringLiteral("B"));
    EXPECT_EQ(HeadSection(QStringLiteral("JOYSTICK")), QStringLiteral("JOYSTICK B"));
    EXPECT_EQ(TitleWithHeadName(QStringLiteral("Orbanel-COM1")),
              QStringLiteral("Orbanel-COM1 [B]"));
    SetHeadName({});
}

// The program itself: a name it refuses ends it before the toolkit starts, so no window opens
// and no display is needed to be told what was wrong.
TEST(HeadArgument, TheProgramRefusesABadNameBeforeAnyWindow) {
    const QStringList badArguments[] = {
        {QStringLiteral("--head"), QStringLiteral("two words")},
        {QStringLiteral("--head")},
        {QStringLiteral("--head"), QString(kHeadNameMaxLength + 1, QLatin1Char('x'))},
    };
    for (const QStringList& arguments : badArguments) {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A display that is not there: a program that started its toolkit would fail on it.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":97"));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(ORBANEL_PROGRAM), arguments);
        ASSERT_TRUE(program.waitForFinished(30'000));
        const QString error = QString::fromLocal8Bit(program.readAllStandardError());
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << error.toStdString();
        EXPECT_EQ(program.exitCode(), 2) << error.toStdString();
        EXPECT_TRUE(error.startsWith(QStringLiteral("orbanel: "))) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("usage: orbanel [--head NAME]")))
            << error.toStdString();
        EXPECT_FALSE(error.contains(QStringLiteral("display"), Qt::CaseInsensitive))
            << error.toStdString();
    }
}
