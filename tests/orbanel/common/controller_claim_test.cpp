// The claim of a game controller by one panel: who holds it, when it is free again, and what
// the claim does with whatever else stands where its file belongs.
#include "support/controller_claim.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Folder(const QTemporaryDir& dir) {
    return dir.path().toStdString();
}

}  // namespace

// The result object owns the claim: while `first` keeps it, a second call for the same pad gets no
// claim, only the holder's name. This holds even within one process, as both calls are made here.
TEST(ControllerClaim, OneHolderAtATimeAndItsNameIsTold) {
    QTemporaryDir dir;
    const std::string pad = "Virtual Joystick#1";
    support::ClaimResult first = support::ClaimController(Folder(dir), pad, "A");
    ASSERT_TRUE(first.claim) << first.error;

    const support::ClaimResult second = support::ClaimController(Folder(dir), pad, "B");
    EXPECT_FALSE(second.claim);
    EXPECT_TRUE(second.heldElsewhere);
    EXPECT_EQ(second.holder, std::optional<std::string>("A"));

    // Another controller, or another of the same model, is free.
    EXPECT_TRUE(support::ClaimController(Folder(dir), "Virtual Joystick#2", "B").claim);

    // Giving up the claim must free the pad while the folder stays, so the next call succeeds
    // without any cleaning up in between.
    first.claim.reset();
    support::ClaimResult again = support::ClaimController(Folder(dir), pad, "");
    ASSERT_TRUE(again.claim) << again.error;
    // The panel without a head name is told apart from a holder that has not written yet.
    const support::ClaimResult third = support::ClaimController(Folder(dir), pad, "C");
    EXPECT_TRUE(third.heldElsewhere);
    // An empty string inside the optional is a holder known to have no name; an empty optional
    // would mean that no name could be told.
    EXPECT_EQ(third.holder, std::optional<std::string>(""));
}

TEST(ControllerClaim, NamesOfControllersStayInsideTheFolder) {
    // Each byte becomes two hex digits, so '.' turns into 2e and '/' into 2f, and no name can lead
    // out of the folder.
    EXPECT_EQ(support::ClaimFileName("../a/b"), "orbanel-controller-2e2e2f612f62.lock");
    // At most 96 bytes of the name are used, which makes 192 digits and a file name of 216
    // characters.
    EXPECT_EQ(support::ClaimFileName(std::string(1000, 'x')).size(),
              std::string("orbanel-controller-.lock").size() + 2 * 96);
}

// Every case puts something else at the very path the claim would use. The answer has to be an
// error, not "held elsewhere", since no other panel is involved.
TEST(ControllerClaim, WhatIsNotARegularFileOfThisUserIsRefusedUntouched) {
    QTemporaryDir dir;
    const std::string key = "pad#1";
    const QString path = dir.filePath(QString::fromStdString(support::ClaimFileName(key)));
    const QString target = dir.filePath(QStringLiteral("target"));
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"a link to a file",
         [&] {
             QFile file(target);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("keep\n");
             file.close();
             ASSERT_TRUE(QFile::link(target, path));
         }},
        {"a dangling link", [&] { ASSERT_TRUE(QFile::link(dir.filePath("nowhere"), path)); }},
        {"a named pipe", [&] { ASSERT_EQ(mkfifo(path.toLocal8Bit().constData(), 0600), 0); }},
        {"a folder", [&] { ASSERT_TRUE(QDir().mkdir(path)); }},
    };
    for (const Case& c : cases) {
        // A failed ASSERT inside `make` leaves only the lambda, so the loop would still go on to
        // the checks below.
        c.make();
        const support::ClaimResult result = support::ClaimController(Folder(dir), key, "A");
        EXPECT_FALSE(result.claim) << c.what;
        EXPECT_FALSE(result.heldElsewhere) << c.what;
        EXPECT_FALSE(result.error.empty()) << c.what;
        // The cases share one path, so it is cleared for the next. Removing a link leaves its
        // target, which is read after the loop.
        QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path);
    }
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep\n"));
    // Opening the dangling link with leave to create would have made this file.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("nowhere"))));
}
