// UTF-8 checks for labels and for the JSON output.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velomuxctl {

// Length of the well-formed UTF-8 sequence of two or more bytes that starts at `i`, or 0 (also
// for plain ASCII).
size_t Utf8SequenceLength(std::string_view text, size_t i);

bool IsUtf8(std::string_view text);

}  // namespace velomuxctl

namespace velomuxctl {

// `text` safe to print on a terminal: control characters and bytes that are not UTF-8 become '?'.
std::string Printable(std::string_view text);

}  // namespace velomuxctl
