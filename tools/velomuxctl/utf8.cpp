/*
 * Checks UTF-8 and replaces unprintable bytes. IsUtf8 and Printable both walk the text from its
 * start, handle ASCII themselves and ask Utf8SequenceLength about bytes from 0x80 up, moving on by
 * the length it returns.
 */
#include "utf8.h"

namespace velomuxctl {

size_t Utf8SequenceLength(std::string_view text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    size_t length = 0;
    // C0 and C1 could only begin overlong forms, and F5 and above only code points past U+10FFFF,
    // so they are no lead bytes. A stray continuation byte, 80 to BF, also ends in the last
    // branch.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
    } else {
        return 0;
    }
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
    // The second byte is enough to decide: ED A0 80 would be the surrogate U+D800, and F4 90 80 80
    // would be U+110000.
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90)) {
        return 0;
    }
    return length;
}

// Empty text is valid, and so are ASCII control characters; only the encoding is judged.
bool IsUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const size_t length = Utf8SequenceLength(text, i);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

}  // namespace velomuxctl

namespace velomuxctl {

std::string Printable(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            if (const size_t length = Utf8SequenceLength(text, i); length > 0) {
                out.append(text.substr(i, length));
                i += length;
                continue;
            }
        }
        // A byte from 0x80 up gets here only when no valid sequence starts at it, so it becomes
        // '?' and the scan tries again one byte later.
        out += c >= 0x20 && c != 0x7F && c < 0x80 ? static_cast<char>(c) : '?';
        ++i;
    }
    return out;
}

}  // namespace velomuxctl
