/*
 * Turns the lines of three ini sections into a profile table and converts between that table and
 * the head's byte rows. LoadSpeedProfiles builds the table, MatchSpeedProfiles goes from the
 * head's bytes to profile indices, and SpeedRowsFor goes from indices back to bytes. Nothing is
 * kept between calls, so the caller holds the table and passes it to both.
 */
#include "settings/speed_profiles.h"

#include "common/decimal_text.h"
#include "common/private_profile.h"

#include <algorithm>

namespace {

// `field` selects the member to fill, so one loop serves all three sections; line i goes to
// element i.
void ReadSection(const QList<QByteArray>& lines, SpeedProfileTable& profiles,
                 int32_t SpeedProfile::*field) {
    // Lines beyond the table are dropped, and a shorter section leaves the later profiles
    // untouched.
    const qsizetype count = std::min<qsizetype>(lines.size(), kSpeedProfileCount);
    for (qsizetype i = 0; i < count; ++i) {
        if (const auto value = ScanLeadingInt(lines[i])) {
            profiles[static_cast<size_t>(i)].*field = *value;
        }
    }
}

}  // namespace

std::optional<int32_t> ScanLeadingInt(const QByteArray& line) {
    const auto number = ReadDecimal(QByteArrayView(line), DecimalForm::Scanned);
    return number ? std::optional<int32_t>(number->Wrapped32()) : std::nullopt;
}

SpeedProfileTable LoadSpeedProfiles(const QString& iniPath, const SpeedProfileSections& sections,
                                    const SpeedProfile& defaults) {
    SpeedProfileTable profiles;
    profiles.fill(defaults);
    // One reading of the file for the three sections: the page reads them while the operator
    // waits for it.
    const QList<QList<QByteArray>> lines = GetPrivateProfileSections(
        {QString::fromLatin1(sections.pps), QString::fromLatin1(sections.mod),
         QString::fromLatin1(sections.cur)},
        iniPath, kSpeedSectionBytes);
    // value() gives an empty list for a missing index, which leaves the defaults in place.
    ReadSection(lines.value(0), profiles, &SpeedProfile::pps);
    ReadSection(lines.value(1), profiles, &SpeedProfile::mod);
    ReadSection(lines.value(2), profiles, &SpeedProfile::cur);
    return profiles;
}

std::array<int, kSpeedLevelCount> MatchSpeedProfiles(const SpeedProfileTable& profiles,
                                                     const SpeedRows& rows) {
    std::array<int, kSpeedLevelCount> matched;
    matched.fill(-1);
    for (size_t i = 0; i < profiles.size(); ++i) {
        const SpeedProfile& profile = profiles[i];
        for (size_t k = 0; k < matched.size(); ++k) {
            // The full value is compared: a profile beyond a byte can never match.
            if (profile.pps == rows.pps[k] && profile.mod == rows.mod[k] &&
                profile.cur == rows.cur[k]) {
                // The search goes on after a match so that the last one wins: if elements 2 and 5
                // are equal, the level gets 5.
                matched[k] = static_cast<int>(i);
            }
        }
    }
    return matched;
}

SpeedRows SpeedRowsFor(const SpeedProfileTable& profiles,
                       const std::array<int, kSpeedLevelCount>& selected) {
    SpeedRows rows{};
    for (size_t k = 0; k < selected.size(); ++k) {
        // The -1 of an unmatched level must be replaced before this call: as a size_t it is far
        // out of range, and at() throws.
        const SpeedProfile& profile = profiles.at(static_cast<size_t>(selected[k]));
        // A value of 300 is stored as 44, so reading the rows back will not match that profile.
        rows.pps[k] = static_cast<uint8_t>(profile.pps & 0xFF);
        rows.mod[k] = static_cast<uint8_t>(profile.mod & 0xFF);
        rows.cur[k] = static_cast<uint8_t>(profile.cur & 0xFF);
    }
    return rows;
}
