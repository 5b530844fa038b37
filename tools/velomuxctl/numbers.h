// Reading the numbers, bytes and texts of a command line. Each reader throws UsageError with a
// sentence that names `what` and the range it takes.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace velomuxctl {

// A whole number in decimal or with 0x in hexadecimal, optionally negative, within low..high.
int64_t ParseNumber(const std::string& text, int64_t low, int64_t high, const std::string& what);

// Seconds as a decimal number with an optional fraction ("0.5"), above 0 and at most `most`.
std::chrono::microseconds ParseSeconds(const std::string& text, double most);

// Bytes in hexadecimal, two digits each, optionally separated by spaces, colons or dashes
// ("01 2f", "01:2F", "012f"); between 1 and `most` bytes.
std::vector<uint8_t> ParseHexBytes(const std::string& text, size_t most);

}  // namespace velomuxctl
