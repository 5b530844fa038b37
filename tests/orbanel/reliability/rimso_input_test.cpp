// rimso.ini as nobody meant to write it: ten megabytes, NUL bytes, lines of 100 000 characters.
// The PAN page still opens and takes from each section what fits into the first 4096 bytes, as
// from any other file.
#include "sheet_fixture.h"

#include "settings/axis_pages.h"

#include <QComboBox>
#include <QElapsedTimer>

#include <algorithm>
#include <array>
#include <vector>

namespace {

constexpr int kDefaultPps = 32;
constexpr int kDefaultMod = 3;
constexpr int kDefaultCur = 255;

// A section of one value per line.
QByteArray Section(const char* name, const std::vector<QByteArray>& lines) {
    QByteArray text = QByteArray("[") + name + "]\n";
    for (const QByteArray& line : lines) {
        text += line + '\n';
    }
    return text;
}

std::vector<QByteArray> Numbers(int first, int count) {
    std::vector<QByteArray> lines;
    for (int n = first; n < first + count; ++n) {
        lines.push_back(QByteArray::number(n));
    }
    return lines;
}

// Profile i's value for one row; values from `given` for the first profiles, the default after.
std::array<int32_t, kSpeedProfileCount> Row(const std::vector<int32_t>& given, int32_t fallback) {
    std::array<int32_t, kSpeedProfileCount> row;
    row.fill(fallback);
    std::copy(given.begin(), given.end(), row.begin());
    return row;
}

std::vector<int32_t> Range(int32_t first, int count) {
    std::vector<int32_t> values;
    for (int n = 0; n < count; ++n) {
        values.push_back(first + n);
    }
    return values;
}

}  // namespace

class RimsoInputTest : public SheetTest {
  protected:
    // Opens the PAN page on `rimso` and returns its profiles, one row at a time.
    struct Rows {
        std::array<int32_t, kSpeedProfileCount> pps;
        std::array<int32_t, kSpeedProfileCount> mod;
        std::array<int32_t, kSpeedProfileCount> cur;
    };
    Rows openPanPage(const QByteArray& rimso) {
        writeRimso(rimso);
        openSheet();
        showPage(kPanTab);
        Rows rows{};
        const SpeedProfileTable& profiles = speedProfiles(kPanTab);
        for (size_t i = 0; i < profiles.size(); ++i) {
            rows.pps[i] = profiles[i].pps;
            rows.mod[i] = profiles[i].mod;
            rows.cur[i] = profiles[i].cur;
        }
        EXPECT_EQ(pageControl<QComboBox>(kPanTab, IDC_AXIS_SPEED_LEVEL1)->count(),
                  kSpeedProfileCount);
        return rows;
    }
};

TEST_F(RimsoInputTest, TenMegabytesAreReadOnlyAsFarAsTheSectionsReach) {
    // Ten megabytes of lines inside PANPPS, then a whole PANMOD after them.
    QByteArray rimso = "[PANPPS]\n";
    rimso.reserve(10 * 1024 * 1024 + 1024);
    int line = 0;
    while (rimso.size() < 10 * 1024 * 1024) {
        rimso += QByteArray::number(100 + line++ % 100) + " ; a speed nobody needs\n";
    }
    rimso += Section("PANMOD", Numbers(1, 25));

    QElapsedTimer clock;
    clock.start();
    const Rows rows = openPanPage(rimso);
    // Not a speed target: a page that stalls on a large file must not stall for good.
    EXPECT_LT(clock.elapsed(), 20'000);
    EXPECT_EQ(rows.pps, Row(Range(100, 20), kDefaultPps));
    EXPECT_EQ(rows.mod, Row(Range(1, 20), kDefaultMod));
    EXPECT_EQ(rows.cur, Row({}, kDefaultCur));
}

TEST_F(RimsoInputTest, NulBytesAreJustBytesOfTheirLine) {
    const QByteArray nul(1, '\0');
    QByteArray rimso = QByteArray(64, '\0') + '\n';
    rimso += Section("PANPPS", {"7" + nul + "9", nul + nul + "8", "6"});
    // Not the section PANMOD: the NUL is part of its name.
    rimso += "[PAN" + nul + "MOD]\n11\n12\n";
    rimso += Section("PANCUR", {"200", "201" + nul});
    const Rows rows = openPanPage(rimso);
    EXPECT_EQ(rows.pps, Row({7, kDefaultPps, 6}, kDefaultPps));
    EXPECT_EQ(rows.mod, Row({}, kDefaultMod));
    EXPECT_EQ(rows.cur, Row({200, 201}, kDefaultCur));
}

TEST_F(RimsoInputTest, LinesOfAHundredThousandCharactersAreCutAtTheSectionLimit) {
    const QByteArray longTail(100'000, 'x');
    QByteArray rimso = longTail + '\n';
    // The first line alone fills the section's 4096 bytes: nothing after it counts.
    rimso += Section("PANPPS", {"77" + longTail, "78"});
    rimso += "[" + QByteArray(100'000, 'N') + "]\n1\n";
    rimso += Section("PANMOD", {"5", "6" + longTail, "7"});
    rimso += Section("PANCUR", {QByteArray(100'000, '9').prepend("-"), "250"});
    const Rows rows = openPanPage(rimso);
    EXPECT_EQ(rows.pps, Row({77}, kDefaultPps));
    EXPECT_EQ(rows.mod, Row({5, 6}, kDefaultMod));
    // Whatever a number that long comes to, the next line is still beyond the limit.
    EXPECT_EQ(rows.cur[1], kDefaultCur);
}
