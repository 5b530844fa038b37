// Reading decimal numbers from text. Each caller names where the number stands in its text and
// what becomes of a number too large for the value it needs, so that the rules a reader relies
// on are visible where it reads.
#pragma once

#include <QByteArrayView>
#include <QStringView>

#include <cstdint>
#include <optional>

// Where the number stands in the text.
enum class DecimalForm {
    // The whole text is digits, at least one, with no sign.
    Digits,
    // The whole text is an optional minus sign and at least one digit.
    Whole,
    // The text begins with an optional minus sign and at least one digit; what follows the
    // digits is ignored (the profile integer reader's rule).
    Leading,
    // As a "%d" scan reads it: blanks, an optional plus or minus sign, at least one digit; what
    // follows the digits is ignored.
    Scanned,
};

// A number as read: its sign and its magnitude, which may be far larger than any value the
// caller needs; the caller takes it with one of the named policies.
class DecimalNumber {
  public:
    DecimalNumber(bool negative, uint64_t lowMagnitude, bool beyondInt64)
        : m_bNegative(negative), m_nLowMagnitude(lowMagnitude), m_bBeyondInt64(beyondInt64) {}

    // The nearest value of the type's range.
    int64_t Clamped64() const;
    int32_t Clamped32() const;
    // The value modulo 2^32, as a signed 32-bit integer (what 32-bit arithmetic would leave).
    int32_t Wrapped32() const;
    // The low `bits` (1..32) bits of the value in two's complement.
    uint32_t LowBits(int bits) const;

  private:
    bool m_bNegative;
    uint64_t m_nLowMagnitude;  // the magnitude modulo 2^64
    bool m_bBeyondInt64;       // the magnitude is above what int64_t holds
};

// The number in `text` in the given form, or nullopt when the text does not have that form.
std::optional<DecimalNumber> ReadDecimal(QStringView text, DecimalForm form);
std::optional<DecimalNumber> ReadDecimal(QByteArrayView text, DecimalForm form);
