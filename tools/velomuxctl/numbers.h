// Reading the numbers, bytes and texts of a command line. Each reader throws UsageError with a
// sentence that names `what` and the range it takes.
#pragma once

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace velomuxctl {

// A command line (or a program file) the tool refuses before it opens the line: exit status 2,
// nothing sent.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A whole number in decimal or with 0x in hexadecimal, optionally negative, within low..high.
int64_t ParseNumber(const std::string& text, int64_t low, int64_t high, const std::string& what);

// Seconds as a decimal number with an optional fraction ("0.5"), above 0 and at most `most`.
std::chrono::microseconds ParseSeconds(const std::string& text, double most);

// Bytes in hexadecimal, two digits each, optionally separated by spaces, colons or dashes
// ("01 2f", "01:2F", "012f"); between 1 and `most` bytes.
std::vector<uint8_t> ParseHexBytes(const std::string& text, size_t most);

// A preset label as the panel's label field takes it: UTF-8 text of printable characters (no
// control character, no line break, no NUL), at most `width` bytes.
std::string ParseLabel(const std::string& text, size_t width);

// Length of the well-formed UTF-8 sequence of two or more bytes that starts at `i`, or 0 (also
// for plain ASCII).
size_t Utf8SequenceLength(std::string_view text, size_t i);

// `text` safe to print on a terminal: control characters (C1 ones too) and bytes that are not
// UTF-8 become '?'.
std::string Printable(std::string_view text);

// An argument as a message repeats it: printable, and of any length cut to a readable head that
// says how long it was (`/tmp/aaaa... (5000 bytes)`). Quoted puts the head in double quotes
// (`"aaaa..." (5000 bytes)`).
std::string Shown(std::string_view text);
std::string Quoted(std::string_view text);

}  // namespace velomuxctl
