// --help texts.
#pragma once

#include <cstdio>

namespace velomuxctl {

struct Command;

void PrintProgramHelp(std::FILE* out);
void PrintCommandHelp(std::FILE* out, const Command& command);
// The one-line "usage:" reminder after a usage error; `command` may be null.
void PrintUsageHint(std::FILE* out, const Command* command);

}  // namespace velomuxctl
