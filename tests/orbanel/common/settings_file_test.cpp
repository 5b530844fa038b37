// The settings folder the panel prepares at start-up, and setting.ini when it cannot be written.
#include "panel_fixture.h"

#include "app/selport_dlg.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRadioButton>

#include <sys/resource.h>
#include <sys/stat.h>
#include <csignal>

namespace {

// Lists a folder recursively, each entry relative to `root`. A folder carries a trailing "/" and
// comes right before its own contents, so a `Documents` folder holding only `Tessaro` gives
// "Documents/", "Documents/Tessaro/". Names are sorted within each folder, which makes the result
// comparable with a fixed list.
QStringList Tree(const QString& root) {
    QStringList entries;
    QDir dir(root);
    for (const QFileInfo& info :
         dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
        // Skipped at every depth along with its contents, so the expected lists hold whether or
        // not such a folder turns up.
        if (info.fileName() == ".config") {
            continue;
        }
        entries << info.fileName() + (info.isDir() ? "/" : "");
        if (info.isDir()) {
            for (const QString& inner : Tree(info.filePath())) {
                entries << info.fileName() + "/" + inner;
            }
        }
    }
    return entries;
}

// Replaces what the file held; the folder must already exist. A failed ASSERT leaves only this
// helper: the failure is recorded, but the calling test runs on.
void WriteFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

}  // namespace

// GoogleTest does not allow TEST and TEST_F in one suite, so the fixture tests get a name of their
// own beside the plain `SettingsFolder` suite.
class SettingsFolderTest : public PanelTest {};

TEST(SettingsFolder, StartUpCreatesTheWholeSettingsPathAndNothingElse) {
    // `after` has to follow the order of Tree(): a folder, then its contents, sorted by name. That
    // is why "Orbanel/" stands before "other.txt".
    const struct {
        const char* name;
        std::function<void(const QString& documents)> prepare;
        QStringList after;
    } cases[] = {
        {"first run",
         [](const QString&) {},
         {"Documents/", "Documents/Tessaro/", "Documents/Tessaro/Orbanel/"}},
        {"maker folder exists",
         [](const QString& documents) {
             QDir(documents).mkdir("Tessaro");
             WriteFile(documents + "/Tessaro/other.txt", "x");
         },
         {"Documents/", "Documents/Tessaro/", "Documents/Tessaro/Orbanel/",
          "Documents/Tessaro/other.txt"}},
        // A new account before its first desktop login.
        {"no documents folder",
         [](const QString& documents) { QDir(documents).removeRecursively(); },
         {"Documents/", "Documents/Tessaro/", "Documents/Tessaro/Orbanel/"}},
        {"a file named like the maker folder",
         [](const QString& documents) { WriteFile(documents + "/Tessaro", "not a folder"); },
         {"Documents/", "Documents/Tessaro"}},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh home, declared before the panel so that it outlives it. `prepare`
        // must run before the panel is constructed, because the construction alone has to create
        // the folders: nothing else happens before the tree is compared.
        TestHome caseHome;
        c.prepare(caseHome.documents());
        CZandorDlg panel;
        // The listing starts one level above the documents folder, so a stray entry beside
        // "Documents/" would fail the case too.
        EXPECT_EQ(Tree(QFileInfo(caseHome.documents()).path()), c.after) << c.name;
        EXPECT_EQ(panel.windowTitle(), "Orbanel") << c.name;
    }
}

TEST_F(SettingsFolderTest, UnwritableSettingsLoseNothingAndStillConnect) {
    // The settings folder's place is taken by a file: nothing can be written there.
    QDir(home.documents()).mkdir("Tessaro");
    WriteFile(home.documents() + "/Tessaro/Orbanel", "precious");
    connectSerial();
    EXPECT_EQ(panel().windowTitle(), "Orbanel-COM1");
    QFile blocker(home.documents() + "/Tessaro/Orbanel");
    ASSERT_TRUE(blocker.open(QIODevice::ReadOnly));
    EXPECT_EQ(blocker.readAll(), "precious");

    // The operator hears of it once, with the reason; the next failed write passes silently.
    ASSERT_EQ(messages().size(), 1u);
    // The system's text for a path that runs through something other than a folder, here the file
    // named `Orbanel`.
    EXPECT_EQ(messages()[0].text,
              "The settings could not be saved to " +
                  QDir::toNativeSeparators(home.settingsFile()) +
                  ": Not a directory.\nThis choice holds until the panel ends.");
    EXPECT_EQ(messages()[0].caption, "Orbanel");
    EXPECT_FALSE(messages()[0].underWaitCursor);
    click(IDC_DISCONNECT);
    connectSerial();
    EXPECT_EQ(messages().size(), 1u);
}

TEST_F(SettingsFolderTest, WriteThatFailsHalfwayKeepsTheOldSettings) {
    // The [JOYSTICK] lines have nothing to do with connecting. They are here so that a truncated
    // or partly rewritten file would differ from `before`.
    const QByteArray before =
        "[CONNECTION]\nCONN=1\nCOMMPORT=1\nIPADDR=10.0.0.7\n"
        "[JOYSTICK]\nAXIS_X_FUNC=2\nBUTTON_3_FUNC=12\n";
    home.writeSettings(before);
    // Called before the limit is lowered, so that only the selection and the connection run under
    // it.
    panel();

    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
    // the write fail with an error instead, so this must come before the limit is lowered and be
    // undone after it is raised again.
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit full = old;
    // Only the soft limit changes; with the hard limit left as it was, the process may raise it
    // again. No ASSERT may stand between here and the restore, since leaving early would keep the
    // limit for the tests that follow.
    full.rlim_cur = 1;  // the disk is as good as full
    setrlimit(RLIMIT_FSIZE, &full);
    selectSerial(1);
    click(IDC_CONNECT);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(panel().IsConnected());
    EXPECT_EQ(home.readSettings(), before);
    EXPECT_EQ(QDir(home.documents() + "/Tessaro/Orbanel").entryList(QDir::Files),
              QStringList{"setting.ini"});
}

// Windows refuses to replace a file marked read-only; so does the panel on Linux, where the
// folder's permission alone would let the rename through.
TEST_F(SettingsFolderTest, AReadOnlySettingsFileIsRefusedAndKept) {
    // COMMPORT=4 differs from the COM1 that connectSerial() chooses. A write of values the file
    // already holds would succeed without touching it, and nothing would be refused.
    const QByteArray before = "[CONNECTION]\nCONN=0\nCOMMPORT=4\n";
    home.writeSettings(before);
    ASSERT_EQ(chmod(QFile::encodeName(home.settingsFile()).constData(), 0444), 0);
    connectSerial();

    EXPECT_EQ(home.readSettings(), before);
    struct stat status {};
    ASSERT_EQ(stat(QFile::encodeName(home.settingsFile()).constData(), &status), 0);
    // The mask drops the file type and keeps the permission bits, so a replacement with ordinary
    // permissions would show even if its text were the same.
    EXPECT_EQ(status.st_mode & 07777, 0444u);
    // Hidden entries are listed as well, so a leftover temporary file whose name starts with a dot
    // would be found.
    EXPECT_EQ(QDir(home.documents() + "/Tessaro/Orbanel")
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"setting.ini"});
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].text,
              "The settings could not be saved to " +
                  QDir::toNativeSeparators(home.settingsFile()) +
                  ": Permission denied.\nThis choice holds until the panel ends.");
}

// "This choice holds until the panel ends": the connection dialog offers the line chosen in
// this run, not the one the file still holds, and so does every later read of the settings.
TEST_F(SettingsFolderTest, AChoiceThatCouldNotBeSavedIsOfferedAgainUntilThePanelEnds) {
    // The file disagrees with the choice made below on both points, connection type and port, so
    // an answer taken from the file cannot pass for the remembered one.
    const QByteArray before = "[CONNECTION]\nCONN=1\nCOMMPORT=4\nIPADDR=10.0.0.7\n";
    home.writeSettings(before);
    ASSERT_EQ(chmod(QFile::encodeName(home.settingsFile()).constData(), 0444), 0);
    connectSerial();
    ASSERT_EQ(messages().size(), 1u);
    click(IDC_DISCONNECT);

    // Opens the connection dialog, notes what it has preselected and leaves it through control 2.
    // The handler must be set before the click that opens the dialog. If the dialog never
    // appeared, the result would stay (false, -1), which cannot match the expected pair.
    const auto offered = [this] {
        bool serial = false;
        int index = -1;
        onModal([&](QDialog& dialog) {
            serial = FindControl<QRadioButton>(&dialog, IDC_SELPORT_RS232C)->isChecked();
            index = FindControl<QComboBox>(&dialog, IDC_SELPORT_PORT)->currentIndex();
            ClickButton(FindControl<QAbstractButton>(&dialog, 2));
            return dialog.result();
        });
        click(IDC_CONNECT);
        return std::make_pair(serial, index);
    };
    EXPECT_EQ(offered(), std::make_pair(true, 0)) << "COM1, chosen in this run";
    EXPECT_FALSE(panel().IsConnected());
    EXPECT_EQ(home.readSettings(), before);
}

TEST_F(SettingsFolderTest, ASettingsFolderRemovedWhileThePanelRunsComesBackAtTheNextWrite) {
    panel();
    ASSERT_TRUE(QDir(home.documents() + "/Tessaro").removeRecursively());
    connectSerial();
    // The streamed text is evaluated only when the check fails, that is when there is a first
    // message to read.
    EXPECT_TRUE(messages().empty()) << messages()[0].text.toStdString();
    // The old file went with the folder, so only the keys written by this connection are there:
    // CONN=0 for serial and COMMPORT=1 for COM1.
    EXPECT_EQ(home.readSettings(), "[CONNECTION]\nCONN=0\nCOMMPORT=1\n");
}
