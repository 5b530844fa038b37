// The auto pilot program as a text file, one program line per text line:
//
//     # line preset wait speed
//     1 3 10 2
//     ...
//     16 0 0 0
//
// '#' starts a comment; blank lines are ignored. Every line number 1 to 16 appears once, with the
// values the panel's editor can give: preset 0 (an empty line) to 16, wait 0 to 99 seconds,
// speed level 0 to 4; as in the editor, a line with a preset needs a speed level.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "support/head_memory.h"

namespace velomuxctl {

using AutoPilotTable = std::array<uint8_t, kAutoPilotTable.length>;

std::string FormatAutoPilot(const AutoPilotTable& table);

// Throws UsageError naming the file and the line at fault.
AutoPilotTable ParseAutoPilot(const std::string& text, const std::string& fileName);

// Reads and parses the program file at `path`: only a regular file is opened. Throws UsageError
// with the reason when it cannot be read or parsed: it is the operator's input.
AutoPilotTable LoadAutoPilotFile(const std::string& path);

// Replaces `path` in one step as the panel replaces its settings: only a regular file (or
// nothing) is replaced, a symbolic link is written through to its target and stays, the file
// keeps its mode. Throws std::runtime_error with the reason when that fails.
void SaveAutoPilotFile(const std::string& path, const AutoPilotTable& table);

}  // namespace velomuxctl
