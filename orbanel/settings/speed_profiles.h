// Motor speed profiles from rimso.ini beside the program, and how the head's speed table is told
// apart by them.
//
// Each of an axis's three sections (PPS, MOD, CUR) is a list of lines without keys: the n-th
// non-blank line holds profile n's value for that row, as the number the line begins with. A line
// that does not begin with a number keeps the default but still counts, so a stray key line does
// not shift the profiles after it.
#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

inline constexpr int kSpeedProfileCount = 20;
inline constexpr int kSpeedLevelCount = 4;
// Only what fits into this many bytes of a section is read.
inline constexpr int kSpeedSectionBytes = 4096;

struct SpeedProfile {
    int32_t pps;
    int32_t mod;
    int32_t cur;
};
// Profile i (1..20) is element i - 1.
using SpeedProfileTable = std::array<SpeedProfile, kSpeedProfileCount>;

struct SpeedProfileSections {
    const char* pps;
    const char* mod;
    const char* cur;
};

// The rows of an axis's speed table in the head: byte k belongs to speed level k + 1.
using SpeedRow = std::array<uint8_t, kSpeedLevelCount>;
struct SpeedRows {
    SpeedRow pps;
    SpeedRow mod;
    SpeedRow cur;
};

// The number a line begins with, read the way a "%d" scan reads it: leading blanks, an optional
// sign, then digits; whatever follows is ignored. A number beyond 32 bits keeps its low 32 bits.
std::optional<int32_t> ScanLeadingInt(const QByteArray& line);

// Every profile at `defaults`, then the three sections of `iniPath` read over them. A missing
// file or section leaves the defaults.
SpeedProfileTable LoadSpeedProfiles(const QString& iniPath, const SpeedProfileSections& sections,
                                    const SpeedProfile& defaults);

// For each speed level, the index (0..19) of the highest-numbered profile whose three values
// equal the head's bytes for that level, or -1 when none does.
std::array<int, kSpeedLevelCount> MatchSpeedProfiles(const SpeedProfileTable& profiles,
                                                     const SpeedRows& rows);

// The rows that store the profiles selected for levels 1 to 4 (indices 0..19): each value's low
// 8 bits.
SpeedRows SpeedRowsFor(const SpeedProfileTable& profiles,
                       const std::array<int, kSpeedLevelCount>& selected);
