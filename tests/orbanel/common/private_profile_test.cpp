// The INI reader and writer behind setting.ini and rimso.ini.
#include "panel_fixture.h"

#include "common/private_profile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <csignal>

namespace {

class IniFile {
  public:
    explicit IniFile(const QByteArray& text = {}) {
        if (!text.isNull()) {
            write(text);
        }
    }
    QString path() const { return m_dir.path() + "/test.ini"; }
    QString folder() const { return m_dir.path(); }
    void write(const QByteArray& text) const {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QByteArray read() const {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

  private:
    QTemporaryDir m_dir;
};

// Makes every file write beyond one byte fail for as long as it lives, as a full disk would.
class FileSizeLimit {
  public:
    FileSizeLimit() {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tight = m_old;
        tight.rlim_cur = 1;
        setrlimit(RLIMIT_FSIZE, &tight);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

  private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

const QByteArray kSample =
    "; comment line\r\n"
    "[Connection]\r\n"
    "  Conn = 1  \r\n"
    "COMMPORT=12abc\r\n"
    "neg=-3\r\n"
    "word=abc\r\n"
    "empty=\r\n"
    "IPADDR=10.0.0.7\r\n"
    "COMMPORT=99\r\n"
    "\r\n"
    "[PANPPS]\r\n"
    "32\r\n"
    "   \r\n"
    "  64 ; fast\r\n"
    "X=5\r\n"
    "[other]\r\n"
    "conn=8\r\n";

}  // namespace

TEST(PrivateProfile, ReadsIntegersAndTexts) {
    IniFile ini(kSample);
    const struct {
        const char* section;
        const char* key;
        int number;
        const char* text;
    } cases[] = {
        {"CONNECTION", "CONN", 1, "1"},
        {"connection", "conn", 1, "1"},
        {"Connection", "COMMPORT", 12, "12abc"},  // leading number; the first of two keys wins
        {"CONNECTION", "NEG", -3, "-3"},
        {"CONNECTION", "word", 0, "abc"},
        {"CONNECTION", "empty", 0, ""},
        {"CONNECTION", "missing", 77, "dflt"},
        {"nosection", "CONN", 77, "dflt"},
        {"OTHER", "CONN", 8, "8"},
        {"PANPPS", "X", 5, "5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetPrivateProfileInt(c.section, c.key, 77, ini.path()), c.number)
            << c.section << "/" << c.key;
        EXPECT_EQ(GetPrivateProfileString(c.section, c.key, "dflt", ini.path()), c.text)
            << c.section << "/" << c.key;
    }
    EXPECT_EQ(GetPrivateProfileString("CONNECTION", "IPADDR", "", ini.path(), 6), "10.0.");
    EXPECT_EQ(GetPrivateProfileInt("CONNECTION", "CONN", 77, ini.folder() + "/absent.ini"), 77);
}

TEST(PrivateProfile, ReadsASectionAsItsNonBlankLines) {
    IniFile ini(kSample);
    EXPECT_EQ(GetPrivateProfileSection("panpps", ini.path()),
              (QList<QByteArray>{"32", "64 ; fast", "X=5"}));
    // A buffer of 12 bytes holds "32", "64 ; fa" and the list's end.
    EXPECT_EQ(GetPrivateProfileSection("PANPPS", ini.path(), 12),
              (QList<QByteArray>{"32", "64 ; fa"}));
    EXPECT_TRUE(GetPrivateProfileSection("NONE", ini.path()).isEmpty());
    // Several at once, in the order asked; a missing one is empty.
    EXPECT_EQ(GetPrivateProfileSections({"Other", "NONE", "panpps"}, ini.path(), 12),
              (QList<QList<QByteArray>>{{"conn=8"}, {}, {"32", "64 ; fa"}}));
}

TEST(PrivateProfile, WriteChangesOneKeyAndKeepsEveryOtherLine) {
    const struct {
        const char* before;
        const char* section;
        const char* key;
        const char* value;
        const char* after;
    } cases[] = {
        // replaced in place, whatever its case
        {"; c\n[CONNECTION]\nconn=0\nCOMMPORT=3\n", "CONNECTION", "CONN", "1",
         "; c\n[CONNECTION]\nCONN=1\nCOMMPORT=3\n"},
        // added at the end of its section, before the blank line that separates the next
        {"[A]\nx=1\n\n[B]\ny=2\n", "a", "z", "3", "[A]\nx=1\nz=3\n\n[B]\ny=2\n"},
        // a new section at the end; the file's own line ends are kept
        {"[A]\r\nx=1\r\n", "JOYSTICK", "AXIS_X_FUNC", "2",
         "[A]\r\nx=1\r\n[JOYSTICK]\r\nAXIS_X_FUNC=2\r\n"},
        // a last line without line end gets one
        {"[A]\nx=1", "A", "x", "5", "[A]\nx=5\n"},
    };
    for (const auto& c : cases) {
        IniFile ini(c.before);
        EXPECT_TRUE(WritePrivateProfileString(c.section, c.key, c.value, ini.path()));
        EXPECT_EQ(ini.read(), QByteArray(c.after)) << c.before;
    }

    IniFile fresh;
    EXPECT_TRUE(WritePrivateProfileString("CONNECTION", "CONN", "0", fresh.path()));
    EXPECT_EQ(fresh.read(), "[CONNECTION]\nCONN=0\n");
}

TEST(PrivateProfile, FailedWriteLeavesTheOldFileWhole) {
    IniFile ini("[CONNECTION]\nCONN=0\nCOMMPORT=4\n[JOYSTICK]\nBUTTON_1_FUNC=9\n");
    {
        FileSizeLimit full;
        EXPECT_FALSE(WritePrivateProfileString("CONNECTION", "CONN", "1", ini.path()));
    }
    EXPECT_EQ(ini.read(), "[CONNECTION]\nCONN=0\nCOMMPORT=4\n[JOYSTICK]\nBUTTON_1_FUNC=9\n");
    EXPECT_EQ(QDir(ini.folder()).entryList(QDir::Files), QStringList{"test.ini"})
        << "no temporary file is left behind";

    EXPECT_FALSE(WritePrivateProfileString("A", "x", "1", ini.folder() + "/missing/test.ini"));
    EXPECT_FALSE(QDir(ini.folder() + "/missing").exists());
}

// The panel tells the operator that a choice it could not save holds until the panel ends: the
// values of a failed write are what this process reads, for that file only, until a write of
// the same key succeeds.
TEST(PrivateProfile, AFailedWriteHoldsForReadersUntilAWriteOfTheKeySucceeds) {
    const QByteArray text = "[CONNECTION]\nCONN=1\nIPADDR=10.0.0.7\n[JOYSTICK]\nB1=9\n";
    IniFile ini(text);
    IniFile other(text);
    {
        FileSizeLimit full;
        EXPECT_FALSE(WritePrivateProfileStrings(
            "CONNECTION", {{"CONN", "0"}, {"COMMPORT", "3"}, {"CONN", "2"}}, ini.path()));
    }
    EXPECT_EQ(ini.read(), text);
    EXPECT_EQ(GetPrivateProfileInt("connection", "conn", 7, ini.path()), 2);
    EXPECT_EQ(GetPrivateProfileInt("CONNECTION", "COMMPORT", 7, ini.path()), 3);
    EXPECT_EQ(GetPrivateProfileString("CONNECTION", "IPADDR", "", ini.path()), "10.0.0.7");
    EXPECT_EQ(GetPrivateProfileSection("CONNECTION", ini.path()),
              (QList<QByteArray>{"CONN=2", "IPADDR=10.0.0.7", "COMMPORT=3"}));
    EXPECT_EQ(GetPrivateProfileInt("CONNECTION", "CONN", 7, other.path()), 1);

    // The file already holds CONN=1: nothing is written, and the file's value counts again.
    EXPECT_TRUE(WritePrivateProfileString("Connection", "CONN", "1", ini.path()));
    EXPECT_EQ(ini.read(), text);
    EXPECT_EQ(GetPrivateProfileInt("CONNECTION", "CONN", 7, ini.path()), 1);
    EXPECT_EQ(GetPrivateProfileInt("CONNECTION", "COMMPORT", 7, ini.path()), 3);
    EXPECT_TRUE(WritePrivateProfileString("CONNECTION", "COMMPORT", "4", ini.path()));
    EXPECT_EQ(GetPrivateProfileInt("CONNECTION", "COMMPORT", 7, ini.path()), 4);
}

TEST(PrivateProfile, WriteOfWhatTheFileHoldsLeavesItAlone) {
    const QByteArray text = "[CONNECTION]\r\nCONN=0\r\nCOMMPORT=4\r\n";
    IniFile ini(text);
    FileSizeLimit full;  // any write that reaches the disk fails
    EXPECT_TRUE(WritePrivateProfileString("connection", "COMMPORT", "4", ini.path()));
    EXPECT_FALSE(WritePrivateProfileString("CONNECTION", "COMMPORT", "5", ini.path()));
    // The same value under another spelling of the key changes the file.
    EXPECT_FALSE(WritePrivateProfileString("CONNECTION", "conn", "0", ini.path()));
    EXPECT_EQ(ini.read(), text);
}
