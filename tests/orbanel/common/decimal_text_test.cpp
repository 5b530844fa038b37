// Reading decimal numbers from text: the four forms a number can stand in, and the policies for
// numbers too large for the value a caller needs.
#include "common/decimal_text.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

namespace {

constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();
constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
constexpr int32_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();

// Reads the text once as bytes and once as a QString and expects the same outcome from both. The
// result is the clamped value, or nothing when the bytes were refused.
std::optional<int64_t> Read64(const char* text, DecimalForm form) {
    const auto number = ReadDecimal(QByteArrayView(text), form);
    // Both kinds of text read alike.
    const auto wide = ReadDecimal(QString::fromLatin1(text), form);
    EXPECT_EQ(number.has_value(), wide.has_value()) << text;
    if (number && wide) {
        EXPECT_EQ(number->Clamped64(), wide->Clamped64()) << text;
    }
    return number ? std::optional<int64_t>(number->Clamped64()) : std::nullopt;
}

}  // namespace

// The forms grow more lenient from left to right. Digits takes nothing but digits, Whole adds a
// minus sign, Leading also ignores what follows the number, and Scanned also skips white space in
// front and takes a plus sign. So "12 ; fast" is refused by the first two and gives 12 in the
// others.
TEST(DecimalTextTest, EachFormTakesItsOwnText) {
    constexpr auto D = DecimalForm::Digits;
    constexpr auto W = DecimalForm::Whole;
    constexpr auto L = DecimalForm::Leading;
    constexpr auto S = DecimalForm::Scanned;
    const struct {
        const char* text;
        // An empty optional means that the form refuses the text. A leading zero does not mean
        // octal: "0190" is 190 in all four.
        std::optional<int64_t> digits, whole, leading, scanned;
    } cases[] = {
        {"42", 42, 42, 42, 42},        {"0190", 190, 190, 190, 190}, {"-7", {}, -7, -7, -7},
        {"+12", {}, {}, {}, 12},       {"  12", {}, {}, {}, 12},     {"\t\r\n-3", {}, {}, {}, -3},
        {"12 ; fast", {}, {}, 12, 12}, {"2x", {}, {}, 2, 2},         {"-", {}, {}, {}, {}},
        {"+", {}, {}, {}, {}},         {"- 5", {}, {}, {}, {}},      {"--5", {}, {}, {}, {}},
        {"x2", {}, {}, {}, {}},        {"", {}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Read64(c.text, D), c.digits) << '"' << c.text << "\" as digits";
        EXPECT_EQ(Read64(c.text, W), c.whole) << '"' << c.text << "\" whole";
        EXPECT_EQ(Read64(c.text, L), c.leading) << '"' << c.text << "\" leading";
        EXPECT_EQ(Read64(c.text, S), c.scanned) << '"' << c.text << "\" scanned";
    }
    // Only ASCII digits are digits.
    EXPECT_FALSE(ReadDecimal(QString::fromUtf8("\xEF\xBC\x91"), W).has_value());  // fullwidth 1
}

// Clamping stops at the nearest limit, while wrapping keeps the low 32 bits as a signed number.
// 4294967340 is 2^32 + 44, so it clamps to kInt32Max but wraps to 44; -2147483649 is one below the
// minimum and wraps round to kInt32Max.
TEST(DecimalTextTest, LargeNumbersFollowTheNamedPolicy) {
    const struct {
        const char* text;
        int64_t clamped64;
        int32_t clamped32;
        int32_t wrapped32;
        // Negative numbers give their two's complement bits, so -1 has all twelve set.
        uint32_t low12;
    } cases[] = {
        {"0", 0, 0, 0, 0},
        {"-1", -1, -1, -1, 0xFFF},
        {"4095", 4095, 4095, 4095, 0xFFF},
        {"4096", 4096, 4096, 4096, 0},
        {"2147483647", kInt32Max, kInt32Max, kInt32Max, 0xFFF},
        {"2147483648", 2147483648, kInt32Max, kInt32Min, 0},
        {"-2147483648", -2147483648, kInt32Min, kInt32Min, 0},
        {"-2147483649", -2147483649, kInt32Min, kInt32Max, 0xFFF},
        {"4294967340", 4294967340, kInt32Max, 44, 44},
        {"9223372036854775807", kInt64Max, kInt32Max, -1, 0xFFF},
        {"9223372036854775808", kInt64Max, kInt32Max, 0, 0},
        {"-9223372036854775808", kInt64Min, kInt32Min, 0, 0},
        // Far beyond 64 bits, the low bits are still those of the whole number.
        {"123456789012345678901234567890", kInt64Max, kInt32Max, 1312754386, 0xAD2},
        {"-99999999999999999999999", kInt64Min, kInt32Min, 159383553, 0x001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto number = ReadDecimal(QByteArrayView(c.text), DecimalForm::Whole);
        // Must be fatal, because the lines below dereference the optional.
        ASSERT_TRUE(number.has_value());
        EXPECT_EQ(number->Clamped64(), c.clamped64);
        EXPECT_EQ(number->Clamped32(), c.clamped32);
        EXPECT_EQ(number->Wrapped32(), c.wrapped32);
        EXPECT_EQ(number->LowBits(12), c.low12);
        // The low 8 bits follow from the 12 expected: 0xAD2 gives 0xD2.
        EXPECT_EQ(number->LowBits(8), c.low12 & 0xFFu);
    }
}
