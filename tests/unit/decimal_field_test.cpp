#include <gtest/gtest.h>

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

}  // namespace
