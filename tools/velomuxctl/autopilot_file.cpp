/*
 * Turns an auto pilot table into a text file and back. Saving formats the table and hands the text
 * to the file writer; loading reads a regular file of limited size and parses it into a new table.
 * The parser takes program lines in any order but demands each exactly once, and it throws at the
 * first problem, so a caller never gets a partly filled table.
 */
#include "autopilot_file.h"

#include <array>
#include <sstream>
#include <stdexcept>

#include "numbers.h"
#include "support/file_replace.h"

namespace velomuxctl {
namespace {

constexpr size_t kLargestFile = 64 * 1024;  // a program is a few hundred bytes
// The name the writer gives its partial files.
constexpr char kWriterName[] = "velomuxctl";

}  // namespace

std::string FormatAutoPilot(const AutoPilotTable& table) {
    std::string text = "# auto pilot program: line preset wait speed\n";
    for (int line = 0; line < kAutoPilotLineCount; ++line) {
        text += std::to_string(line + 1);
        for (int field = 0; field < 3; ++field) {
            text += " " + std::to_string(table[static_cast<size_t>(3 * line + field)]);
        }
        text += "\n";
    }
    return text;
}

AutoPilotTable ParseAutoPilot(const std::string& text, const std::string& fileName) {
    AutoPilotTable table{};
    std::array<bool, kAutoPilotLineCount> seen{};
    std::istringstream in(text);
    std::string row;
    // Blank and comment rows count too, so the number in a message matches the row in a text
    // editor.
    for (int number = 1; std::getline(in, row); ++number) {
        const std::string where = Shown(fileName) + ", text line " + std::to_string(number);
        // Checked before the comment is cut off, so a NUL inside a comment is refused as well.
        if (row.find('\0') != std::string::npos) {
            throw UsageError(where + ": holds a NUL byte; a program file is text");
        }
        if (const size_t hash = row.find('#'); hash != std::string::npos) {
            row.erase(hash);
        }
        // Splitting on whitespace also drops the '\r' that a file with Windows line ends leaves on
        // each row.
        std::istringstream fields(row);
        std::vector<std::string> words;
        for (std::string word; fields >> word;) {
            words.push_back(word);
        }
        if (words.empty()) {
            continue;
        }
        if (words.size() != 4) {
            throw UsageError(where + ": expected four numbers: line preset wait speed");
        }
        int64_t values[4];
        // Catches the number's own complaint only to put the file and text line in front of it.
        try {
            values[0] = ParseNumber(words[0], 1, kAutoPilotLineCount, "the line number");
            values[1] = ParseNumber(words[1], 0, kPresetCount, "PRESET");
            values[2] = ParseNumber(words[2], 0, kAutoPilotMostWait, "WAIT");
            values[3] = ParseNumber(words[3], 0, kAutoPilotSpeedLevels, "SPEED");
        } catch (const UsageError& e) {
            throw UsageError(where + ": " + e.what());
        }
        const auto line = static_cast<size_t>(values[0] - 1);
        if (seen[line]) {
            throw UsageError(where + ": program line " + std::to_string(values[0]) +
                             " appears twice");
        }
        // Speed 0 is accepted only with preset 0: "4 0 0 0" passes, "4 7 5 0" does not.
        if (values[1] != 0 && values[3] == 0) {
            throw UsageError(where + ": program line " + std::to_string(values[0]) +
                             " has a preset but no speed level");
        }
        seen[line] = true;
        // The cast to a byte relies on the limits given to ParseNumber above.
        for (size_t k = 0; k < 3; ++k) {
            table[3 * line + k] = static_cast<uint8_t>(values[k + 1]);
        }
    }
    for (size_t line = 0; line < seen.size(); ++line) {
        if (!seen[line]) {
            throw UsageError(Shown(fileName) + ": program line " + std::to_string(line + 1) +
                             " is missing; the file must give all 16");
        }
    }
    return table;
}

AutoPilotTable LoadAutoPilotFile(const std::string& path) {
    support::FileError error = 0;
    const auto text = support::ReadRegularFile(path, kLargestFile, &error);
    if (!text) {
        throw UsageError("cannot read " + Shown(path) + ": " +
                         (error == support::kFileTooLarge ? "too large for an auto pilot program"
                                                          : support::DescribeFileError(error)));
    }
    return ParseAutoPilot(*text, path);
}

// A failed save is a runtime_error, while a file that cannot be loaded is a UsageError, so callers
// can tell them apart.
void SaveAutoPilotFile(const std::string& path, const AutoPilotTable& table) {
    const support::FileError error = support::SaveFile(path, FormatAutoPilot(table), kWriterName);
    if (error != 0) {
        throw std::runtime_error("cannot write " + Shown(path) + ": " +
                                 support::DescribeFileError(error));
    }
}

}  // namespace velomuxctl
