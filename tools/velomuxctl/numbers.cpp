#include "numbers.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "usage_error.h"

namespace velomuxctl {

int64_t ParseNumber(const std::string& text, int64_t low, int64_t high, const std::string& what) {
    const auto range = [&] {
        return what + " must be a number from " + std::to_string(low) + " to " +
               std::to_string(high) + ", not \"" + text + "\"";
    };
    size_t start = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        start = 1;
    }
    int base = 10;
    if (text.size() > start + 2 && text[start] == '0' &&
        (text[start + 1] == 'x' || text[start + 1] == 'X')) {
        base = 16;
        start += 2;
    }
    if (start >= text.size()) {
        throw UsageError(range());
    }
    for (size_t i = start; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (base == 10 ? !std::isdigit(c) : !std::isxdigit(c)) {
            throw UsageError(range());
        }
    }
    errno = 0;
    const unsigned long long magnitude = std::strtoull(text.c_str() + start, nullptr, base);
    if (errno == ERANGE || magnitude > static_cast<unsigned long long>(INT64_MAX)) {
        throw UsageError(range());
    }
    const int64_t value =
        negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    if (value < low || value > high) {
        throw UsageError(range());
    }
    return value;
}

std::chrono::microseconds ParseSeconds(const std::string& text, double most) {
    const std::string message = "SECONDS must be a number above 0 and at most " +
                                std::to_string(static_cast<int>(most)) + ", not \"" + text + "\"";
    bool digits = false;
    bool point = false;
    for (const char c : text) {
        if (c == '.' && !point) {
            point = true;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            digits = true;
        } else {
            throw UsageError(message);
        }
    }
    if (!digits) {
        throw UsageError(message);
    }
    const double seconds = std::strtod(text.c_str(), nullptr);
    const auto micros = static_cast<int64_t>(std::llround(seconds * 1e6));
    if (!(seconds <= most) || micros <= 0) {
        throw UsageError(message);
    }
    return std::chrono::microseconds(micros);
}

std::vector<uint8_t> ParseHexBytes(const std::string& text, size_t most) {
    const auto bad = [&](const std::string& why) {
        return UsageError("HEX " + why + " (\"" + text + "\"); give 1 to " + std::to_string(most) +
                          " bytes as pairs of hexadecimal digits");
    };
    std::vector<uint8_t> bytes;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ' || c == ':' || c == '-') {
            ++i;
            continue;
        }
        if (i + 1 >= text.size() || !std::isxdigit(static_cast<unsigned char>(c)) ||
            !std::isxdigit(static_cast<unsigned char>(text[i + 1]))) {
            throw bad("is not whole pairs of hexadecimal digits");
        }
        bytes.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    if (bytes.empty()) {
        throw bad("holds no bytes");
    }
    if (bytes.size() > most) {
        throw bad("holds " + std::to_string(bytes.size()) + " bytes");
    }
    return bytes;
}

}  // namespace velomuxctl
