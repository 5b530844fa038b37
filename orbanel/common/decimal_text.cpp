/*
 * Reads decimal numbers from UTF-16 or byte text through one shared template. The result keeps the
 * sign, the low 64 bits of the magnitude and a flag for values beyond int64, so the caller decides
 * afterwards whether a large number is clamped or cut to its low bits.
 */
#include "common/decimal_text.h"

#include <limits>

namespace {

constexpr uint64_t kInt64Max = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

char16_t Unit(QChar c) {
    return c.unicode();
}

char16_t Unit(char c) {
    return static_cast<unsigned char>(c);
}

// Scanned skips leading blanks, takes either sign and ignores what follows the digits. Digits
// takes no sign, and the other forms only a minus.
template <class Text>
std::optional<DecimalNumber> Read(const Text& text, DecimalForm form) {
    const auto at = [&text](qsizetype i) { return Unit(text[i]); };
    qsizetype i = 0;
    if (form == DecimalForm::Scanned) {
        while (i < text.size() && IsBlank(at(i))) {
            ++i;
        }
    }
    bool negative = false;
    if (form != DecimalForm::Digits && i < text.size() &&
        (at(i) == u'-' || (form == DecimalForm::Scanned && at(i) == u'+'))) {
        negative = at(i) == u'-';
        ++i;
    }
    const qsizetype first = i;
    uint64_t magnitude = 0;
    bool beyond = false;
    for (; i < text.size() && IsDigit(at(i)); ++i) {
        const auto digit = static_cast<uint64_t>(at(i) - u'0');
        // Tests before multiplying, so the test itself cannot overflow. The flag must stick,
        // because a wrapped magnitude can look small again.
        beyond = beyond || magnitude > (kInt64Max - digit) / 10;
        magnitude = magnitude * 10 + digit;  // modulo 2^64: the low bits stay exact
    }
    // Empty text or a lone sign is no number.
    if (i == first) {
        return std::nullopt;
    }
    const bool wholeText = form == DecimalForm::Digits || form == DecimalForm::Whole;
    if (wholeText && i != text.size()) {
        return std::nullopt;
    }
    return DecimalNumber(negative, magnitude, beyond);
}

}  // namespace

int64_t DecimalNumber::Clamped64() const {
    if (m_bBeyondInt64) {
        // The lowest int64 also comes this way, since its magnitude is one above the maximum; the
        // result is still exact.
        return m_bNegative ? std::numeric_limits<int64_t>::min()
                           : std::numeric_limits<int64_t>::max();
    }
    const auto magnitude = static_cast<int64_t>(m_nLowMagnitude);
    return m_bNegative ? -magnitude : magnitude;
}

int32_t DecimalNumber::Clamped32() const {
    const int64_t value = Clamped64();
    if (value < std::numeric_limits<int32_t>::min()) {
        return std::numeric_limits<int32_t>::min();
    }
    if (value > std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(value);
}

int32_t DecimalNumber::Wrapped32() const {
    return static_cast<int32_t>(LowBits(32));
}

uint32_t DecimalNumber::LowBits(int bits) const {
    // Unsigned negation gives two's complement bits: "-1" cut to 8 bits is 255.
    const uint64_t value = m_bNegative ? 0 - m_nLowMagnitude : m_nLowMagnitude;
    const uint64_t mask = bits >= 32 ? 0xFFFFFFFFu : (uint64_t{1} << bits) - 1;
    return static_cast<uint32_t>(value & mask);
}

std::optional<DecimalNumber> ReadDecimal(QStringView text, DecimalForm form) {
    return Read(text, form);
}

std::optional<DecimalNumber> ReadDecimal(QByteArrayView text, DecimalForm form) {
    return Read(text, form);
}
