// The auto pilot program as a text file, one program line per text line:
//
//     # line preset wait speed
//     1 3 10 2
//     ...
//     16 0 0 0
//
// '#' starts a comment; blank lines are ignored. Every line number 1 to 16 appears once; each
// value is a byte (0 to 255), so whatever the head held comes back unchanged. As in the panel's
// editor, a line with a preset needs a speed level.
#pragma once

#include <string>

#include "head_memory.h"

namespace velomuxctl {

std::string FormatAutoPilot(const AutoPilotTable& table);

// Throws UsageError naming the file and the line at fault.
AutoPilotTable ParseAutoPilot(const std::string& text, const std::string& fileName);

}  // namespace velomuxctl
