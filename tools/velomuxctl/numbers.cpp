/*
 * Turns command-line arguments into checked numbers, durations, bytes and labels, and makes an
 * argument fit to repeat in a message. The parsers check characters themselves before any library
 * conversion runs, and refuse input by throwing UsageError. Argument text enters those messages
 * through Quoted, which cuts it with Head and then cleans it with Printable. Head, ParseLabel and
 * Printable all step through text by the length Utf8SequenceLength returns, and take 0 as a single
 * byte.
 */
#include "numbers.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace velomuxctl {
namespace {

// C0 controls, DEL and the C1 controls (U+0080 to U+009F, C2 80 to C2 9F in UTF-8).
bool IsControl(std::string_view text, size_t i, size_t length) {
    // `length` must be what Utf8SequenceLength gave for `i`, with 0 for a single byte; a length of
    // 2 is what guarantees that text[i + 1] exists. C2 85 counts as a control, C2 A0 does not.
    const auto c = static_cast<unsigned char>(text[i]);
    if (length == 0) {
        return c < 0x20 || c == 0x7F;
    }
    return length == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
}

// As much of an argument as a message shows; a longer one is cut.
constexpr size_t kShownBytes = 80;

// The start of `text` that is whole characters and at most kShownBytes long, or all of it.
std::string_view Head(std::string_view text) {
    if (text.size() <= kShownBytes) {
        return text;
    }
    // The cut never splits a character: after 79 ASCII bytes a two-byte character would end at 81,
    // so the head stops at 79. Lengths are measured in the full text, so a character that crosses
    // the limit is still recognised as one.
    size_t end = 0;
    while (end < text.size()) {
        const size_t length = Utf8SequenceLength(text, end);
        const size_t step = length == 0 ? 1 : length;
        if (end + step > kShownBytes) {
            break;
        }
        end += step;
    }
    return text.substr(0, end);
}

std::string Length(std::string_view text) {
    return " (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace

std::string Shown(std::string_view text) {
    const std::string_view head = Head(text);
    // Head returns the text unchanged when it fits, so equal sizes mean nothing was cut. The count
    // in the message is that of the original bytes, not of the cleaned head.
    return head.size() == text.size() ? Printable(text) : Printable(head) + "..." + Length(text);
}

std::string Quoted(std::string_view text) {
    const std::string_view head = Head(text);
    if (head.size() == text.size()) {
        return "\"" + Printable(text) + "\"";
    }
    return "\"" + Printable(head) + "...\"" + Length(text);
}

int64_t ParseNumber(const std::string& text, int64_t low, int64_t high, const std::string& what) {
    // Every refusal below gives this same sentence, built only when it is thrown.
    const auto range = [&] {
        return what + " must be a number from " + std::to_string(low) + " to " +
               std::to_string(high) + ", not " + Quoted(text);
    };
    size_t start = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        start = 1;
    }
    int base = 10;
    // At least one character must follow the prefix, so a bare "0x" stays decimal and fails on the
    // 'x'. A leading zero alone does not change the base: "010" is ten.
    if (text.size() > start + 2 && text[start] == '0' &&
        (text[start + 1] == 'x' || text[start + 1] == 'X')) {
        base = 16;
        start += 2;
    }
    // Catches empty text and a sign with nothing after it.
    if (start >= text.size()) {
        throw UsageError(range());
    }
    // strtoull would skip leading spaces, take a sign of its own and stop quietly at the first bad
    // character. Checking each character first refuses " 5", "--5" and "5x".
    for (size_t i = start; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (base == 10 ? !std::isdigit(c) : !std::isxdigit(c)) {
            throw UsageError(range());
        }
    }
    // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE would
    // look like a failure.
    errno = 0;
    const unsigned long long magnitude = std::strtoull(text.c_str() + start, nullptr, base);
    // Keeping the magnitude within INT64_MAX makes the cast and the negation below well defined:
    // "-0x10" has magnitude 16 and becomes -16.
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
                                std::to_string(static_cast<int>(most)) + ", not " + Quoted(text);
    bool digits = false;
    bool point = false;
    // Only digits and one point pass, which shuts out the signs, exponents, "inf" and "nan" that
    // strtod accepts. "5." and ".5" are fine; "." alone fails the digit check below.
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
    // Rounds to the nearest microsecond: "0.0000004" becomes 0 and is refused although it is above
    // zero, "0.0000006" becomes 1.
    const auto micros = static_cast<int64_t>(std::llround(seconds * 1e6));
    // The upper limit is tested on `seconds` because llround gives no dependable result for a
    // value too large for its type.
    if (!(seconds <= most) || micros <= 0) {
        throw UsageError(message);
    }
    return std::chrono::microseconds(micros);
}

std::vector<uint8_t> ParseHexBytes(const std::string& text, size_t most) {
    const auto bad = [&](const std::string& why) {
        return UsageError("HEX " + why + " (" + Quoted(text) + "); give 1 to " +
                          std::to_string(most) + " bytes as pairs of hexadecimal digits");
    };
    std::vector<uint8_t> bytes;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        // Separators may repeat or stand at either end, but not inside a pair: "0 1" fails because
        // '0' is followed by a space.
        if (c == ' ' || c == ':' || c == '-') {
            ++i;
            continue;
        }
        if (i + 1 >= text.size() || !std::isxdigit(static_cast<unsigned char>(c)) ||
            !std::isxdigit(static_cast<unsigned char>(text[i + 1]))) {
            throw bad("is not whole pairs of hexadecimal digits");
        }
        // Both characters are known to be hexadecimal digits, so stoi cannot throw here and the
        // value fits a byte: "2f" gives 47.
        bytes.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    if (bytes.empty()) {
        throw bad("holds no bytes");
    }
    // Checked after the whole text is read, so that the message can give the full count.
    if (bytes.size() > most) {
        throw bad("holds " + std::to_string(bytes.size()) + " bytes");
    }
    return bytes;
}

// `i` must be inside the text, as the lead byte is read without a check. The lead byte sets the
// length, then the bytes after it have to confirm it.
size_t Utf8SequenceLength(std::string_view text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as malformed; this also keeps the reads
    // below in bounds.
    if (i + length > text.size()) {
        return 0;
    }
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            return 0;
        }
    }
    // Overlong forms, surrogates and code points above U+10FFFF.
    const unsigned char second = byte(i + 1);
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90)) {
        return 0;
    }
    return length;
}

// The width limits bytes, not characters, so a two-byte letter uses two of them. Accepted text is
// returned unchanged.
std::string ParseLabel(const std::string& text, size_t width) {
    if (text.size() > width) {
        throw UsageError("LABEL " + Quoted(text) + " is " + std::to_string(text.size()) +
                         " bytes long; a label holds at most " + std::to_string(width) + " bytes");
    }
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Length 0 is ambiguous, ASCII or malformed, so the lead byte is tested along with it.
        const size_t length = c >= 0x80 ? Utf8SequenceLength(text, i) : 0;
        if (c >= 0x80 && length == 0) {
            throw UsageError("LABEL must be UTF-8 text");
        }
        if (IsControl(text, i, length)) {
            throw UsageError("LABEL " + Quoted(text) +
                             " holds a control character; a label is printable text only");
        }
        i += length == 0 ? 1 : length;
    }
    return text;
}

std::string Printable(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const size_t length = c >= 0x80 ? Utf8SequenceLength(text, i) : 0;
        const size_t step = length == 0 ? 1 : length;
        if ((c >= 0x80 && length == 0) || IsControl(text, i, length)) {
            out += '?';
        } else {
            out.append(text.substr(i, step));
        }
        i += step;
    }
    return out;
}

}  // namespace velomuxctl
