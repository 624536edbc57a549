#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "input/decimal_field.h"

namespace {

struct FieldCase {
    const char* text;
    float expected;
};

TEST(DecimalField, ParsesTheFieldsOfRealRecords)
{
    // clang-format off
    const FieldCase cases[] = {
        {"", 0.0f},
        {".", 0.0f},
        {"12.34", 12.34f},
        {".5", 0.5f},
        {"7.", 7.0f},
        {"125", 125.0f},
        {"12.5", 12.5f},
        {"0012", 12.0f},
    };
    // clang-format on
    for (const FieldCase& c : cases)
        EXPECT_EQ(parse_decimal_field(c.text), c.expected) << '"' << c.text << '"';
}

TEST(DecimalField, TakesEveryByteBelowTheLetterAAsADigit)
{
    // clang-format off
    const FieldCase cases[] = {
        {"-1", -29.0f},        // '-' is worth -3: -3 * 10 + 1
        {"+", -5.0f},
        {":", 10.0f},
        {"@", 16.0f},
        {"1 2", -58.0f},       // blank is worth -16: (1 * 10 - 16) * 10 + 2
        {"1.2.3", 1.23f},      // a second point only keeps the fraction going
    };
    // clang-format on
    for (const FieldCase& c : cases)
        EXPECT_EQ(parse_decimal_field(c.text), c.expected) << '"' << c.text << '"';
}

TEST(DecimalField, StopsAtLettersHighBytesAndNul)
{
    EXPECT_EQ(parse_decimal_field("12A"), 12.0f);
    EXPECT_EQ(parse_decimal_field("12a9"), 12.0f);
    // clang-format off
    EXPECT_EQ(parse_decimal_field("3\x80" "5"), 3.0f);
    EXPECT_EQ(parse_decimal_field("3\xff" "5"), 3.0f);
    // clang-format on
    const char with_nul[] = {'4', '\0', '5', '\0'};
    EXPECT_EQ(parse_decimal_field(with_nul), 4.0f);
}

TEST(DecimalField, LooksAtTwentyOneBytesAtMost)
{
    // 20 zeros then a 1 is the 21st byte; a 22nd digit no longer counts.
    EXPECT_EQ(parse_decimal_field("000000000000000000001"), 1.0f);
    EXPECT_EQ(parse_decimal_field("0000000000000000000019"), 1.0f);
    EXPECT_EQ(parse_decimal_field("1234567890123456789012345"),
              parse_decimal_field("123456789012345678901"));
    EXPECT_NE(parse_decimal_field("12345678901234567890"),
              parse_decimal_field("123456789012345678901"));
}

TEST(DecimalField, RoundsTheProductBeforeAddingTheDigit)
{
    // 16777217 is not a float: 1677721 * 10 = 16777210 is exact, + 7 rounds to
    // 16777216 (ties to even), not to 16777218 as exact arithmetic would give.
    EXPECT_EQ(parse_decimal_field("16777217"), 16777216.0f);
    // A 21-digit number accumulates a rounding on every step.
    EXPECT_EQ(parse_decimal_field("999999999999999999999"), 1.0e21f);
}

// The value of a field worked out digit by digit in extended precision, the
// step rounded to single on every digit and each sum rounded once: the
// number the parser must give for every field.
float extended_reference(const std::string& text)
{
    float result = 0.0f;
    float step = 1.0f;
    bool after_point = false;
    for (std::size_t position = 0; position < text.size() && position < 21; ++position) {
        unsigned char byte = static_cast<unsigned char>(text[position]);
        if (byte == 0 || byte >= 'A')
            break;
        if (byte == '.') {
            after_point = true;
            continue;
        }
        int digit = byte - '0';
        if (!after_point) {
            result = result * 10.0f;
            result = static_cast<float>(digit) + result;
        } else {
            step = static_cast<float>(step * 0.1L);
            result = static_cast<float>(static_cast<long double>(digit) * step + result);
        }
    }
    return result;
}

TEST(DecimalField, EveryFieldGivesTheExtendedSumsDigitByDigit)
{
    // Fields of every fraction length up to the 21 bytes, over the bytes that
    // count as digits (points and negative "digits" among them), from a fixed
    // sequence of pseudo-random numbers.
    std::uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (int round = 0; round < 200000; ++round) {
        bool plain = next() % 4 != 0;  // mostly 0-9, else any byte from 0x01 to '@'
        auto digit = [&] {
            return static_cast<char>(plain ? '0' + next() % 10 : 1 + next() % 0x40);
        };
        std::string text;
        for (int whole = static_cast<int>(next() % 8); whole > 0; --whole)
            text += digit();
        text += '.';
        for (int fraction = 1 + static_cast<int>(next() % 20); fraction > 0 && text.size() < 21;
             --fraction)
            text += digit();
        ASSERT_EQ(parse_decimal_field(text.c_str()), extended_reference(text))
            << '"' << text << '"';
    }
}

}  // namespace
