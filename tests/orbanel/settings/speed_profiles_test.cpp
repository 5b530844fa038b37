// Reading speed profiles from rimso.ini: how a line gives its number, the section size limit, and
// the file shipped beside the program.
#include "settings/speed_profiles.h"

#include "common/private_profile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr SpeedProfileSections kPan{"PANPPS", "PANMOD", "PANCUR"};
// In the order pps, mod, cur. These values stand in wherever the file gives no number.
constexpr SpeedProfile kPanDefaults{32, 3, 255};

// Keeps a rimso.ini in a temporary folder that is removed with the object, so the object must
// outlive every read of path(). The QFile is local to the constructor: it closes there, and the
// text is on disk before a loader opens it.
class RimsoFile {
  public:
    explicit RimsoFile(const QByteArray& text) {
        QFile file(path());
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QString path() const { return m_dir.filePath(QStringLiteral("rimso.ini")); }

  private:
    QTemporaryDir m_dir;
};

}  // namespace

// Leading blanks and one sign are accepted, and whatever follows the digits is ignored. The sign
// must touch its digit, so "- 5" gives nothing, and a leading zero does not mean octal: "0190" is
// 190. A line without a number gives nullopt, which keeps it distinct from a real 0.
TEST(SpeedProfilesTest, ALineGivesTheNumberItBeginsWith) {
    const std::vector<std::pair<const char*, std::optional<int32_t>>> cases{
        {"32", 32},
        {"  +12 ; fast", 12},
        {"-7x", -7},
        {"0190", 190},
        {"4294967340", 44},  // beyond 32 bits: the low bits remain
        {"SPEED2=201", std::nullopt},
        {"- 5", std::nullopt},
        {"+", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [line, value] : cases) {
        EXPECT_EQ(ScanLeadingInt(line), value) << '"' << line << '"';
    }
}

TEST(SpeedProfilesTest, MissingFileOrSectionsLeaveTheDefaults) {
    // This file exists but has only a TILT section, so it covers the missing PAN sections; the
    // second path covers the missing file.
    const RimsoFile other("[TILTPPS]\n1\n2\n");
    for (const QString& path : {other.path(), QStringLiteral("/nonexistent/rimso.ini")}) {
        for (const SpeedProfile& profile : LoadSpeedProfiles(path, kPan, kPanDefaults)) {
            EXPECT_EQ(profile.pps, 32);
            EXPECT_EQ(profile.mod, 3);
            EXPECT_EQ(profile.cur, 255);
        }
    }
}

TEST(SpeedProfilesTest, OnlyTheFirst4096BytesOfASectionCount) {
    // Lines of 255 bytes: fifteen fit whole into the section buffer, the sixteenth is cut but
    // still begins with its number, the rest is beyond it.
    QByteArray rimso = "[PANPPS]\n";
    for (int line = 1; line <= 20; ++line) {
        // Three digits, a space and 251 letters make 255 bytes. With one separator each line takes
        // 256, so sixteen lines reach exactly 4096.
        rimso += QByteArray::number(100 + line) + ' ' + QByteArray(251, 'x') + '\n';
    }
    const RimsoFile file(rimso);
    const SpeedProfileTable profiles = LoadSpeedProfiles(file.path(), kPan, kPanDefaults);
    for (int i = 0; i < kSpeedProfileCount; ++i) {
        // Index 15, the cut sixteenth line, still gives 116; from index 16 on the default 32
        // remains.
        EXPECT_EQ(profiles[static_cast<size_t>(i)].pps, i < 16 ? 101 + i : 32)
            << "profile " << i + 1;
    }
}

TEST(SpeedProfilesTest, TheShippedFileHoldsTwentyDistinctProfilesPerAxis) {
    const QString shipped = QStringLiteral(ORBANEL_RIMSO_INI);
    for (const char* section : {"PANPPS", "PANMOD", "PANCUR", "TILTPPS", "TILTMOD", "TILTCUR"}) {
        // Checks the raw lines because LoadSpeedProfiles() would hide a missing number behind a
        // default.
        const QList<QByteArray> lines =
            GetPrivateProfileSection(QString::fromLatin1(section), shipped, kSpeedSectionBytes);
        ASSERT_EQ(lines.size(), kSpeedProfileCount) << section;
        for (const QByteArray& line : lines) {
            const auto value = ScanLeadingInt(line);
            ASSERT_TRUE(value.has_value()) << section << ": " << line.constData();
            EXPECT_TRUE(*value >= 0 && *value <= 255) << section << ": " << *value;
        }
    }
    for (const SpeedProfileSections& axis :
         {kPan, SpeedProfileSections{"TILTPPS", "TILTMOD", "TILTCUR"}}) {
        // Defaults of -1 lie outside the 0 to 255 checked above, so a filled-in value cannot pass
        // for one from the file.
        const SpeedProfileTable profiles = LoadSpeedProfiles(shipped, axis, {-1, -1, -1});
        for (size_t i = 0; i < profiles.size(); ++i) {
            // Compares each pair once, 190 pairs for twenty profiles. Two profiles may share one
            // or two numbers; only a match in all three counts as a repeat.
            for (size_t j = 0; j < i; ++j) {
                EXPECT_FALSE(profiles[i].pps == profiles[j].pps &&
                             profiles[i].mod == profiles[j].mod &&
                             profiles[i].cur == profiles[j].cur)
                    << axis.pps << ": SPEED " << i + 1 << " repeats SPEED " << j + 1;
            }
        }
    }
}
