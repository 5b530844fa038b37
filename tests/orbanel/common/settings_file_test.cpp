// The settings folder the panel prepares at start-up, and setting.ini when it cannot be written.
#include "panel_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/resource.h>
#include <csignal>

namespace {

QStringList Tree(const QString& root) {
    QStringList entries;
    QDir dir(root);
    for (const QFileInfo& info :
         dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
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

void WriteFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

}  // namespace

class SettingsFolderTest : public PanelTest {};

TEST(SettingsFolder, StartUpCreatesTheWholeSettingsPathAndNothingElse) {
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
        TestHome caseHome;
        c.prepare(caseHome.documents());
        CZandorDlg panel;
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
    EXPECT_EQ(messages()[0].text,
              "The settings could not be saved to " +
                  QDir::toNativeSeparators(home.settingsFile()) +
                  ": Not a directory.\nThis choice holds until the panel ends.");
    EXPECT_EQ(messages()[0].caption, "Orbanel");
    click(IDC_DISCONNECT);
    connectSerial();
    EXPECT_EQ(messages().size(), 1u);
}

TEST_F(SettingsFolderTest, WriteThatFailsHalfwayKeepsTheOldSettings) {
    const QByteArray before =
        "[CONNECTION]\nCONN=1\nCOMMPORT=1\nIPADDR=10.0.0.7\n"
        "[JOYSTICK]\nAXIS_X_FUNC=2\nBUTTON_3_FUNC=12\n";
    home.writeSettings(before);
    panel();

    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit full = old;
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
