// Whole text files for the auto pilot program.
#pragma once

#include <string>

namespace velomuxctl {

// Throws UsageError when the file cannot be read: it is the operator's input.
std::string ReadTextFile(const std::string& path);

// Replaces `path` in one step (a temporary file in the same folder, renamed over it), so that an
// interrupted save never leaves a truncated file. Throws std::runtime_error when that fails.
void ReplaceTextFile(const std::string& path, const std::string& text);

}  // namespace velomuxctl
