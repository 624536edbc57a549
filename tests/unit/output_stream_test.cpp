#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "common/output_stream.h"

namespace {

TEST(OutputStream, RoomIsGivenOnlyWhereNoWriteIsNeeded)
{
    char buffer[16];
    OutputStream out;
    output_start(out, nullptr, buffer, sizeof buffer);
    EXPECT_EQ(output_room(out, sizeof buffer), buffer);
    output_commit(out, 10);
    EXPECT_EQ(output_room(out, 6), buffer + 10);
    EXPECT_EQ(output_room(out, 7), nullptr);
    EXPECT_EQ(out.length, 10u);
    EXPECT_FALSE(out.failed);
}

// What format_fixed() must give: std::to_chars's digits of the exact value,
// right-aligned in the width.
std::string to_chars_text(float value, int width, int precision)
{
    char digits[fixed_text_size];
    std::to_chars_result made = std::to_chars(digits, digits + sizeof digits,
                                              static_cast<double>(value), std::chars_format::fixed,
                                              precision);
    std::string text(digits, made.ptr);
    if (text.size() < static_cast<std::size_t>(width))
        text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
}

// format_fixed()'s text, written in the middle of a larger buffer, marked
// when a byte before the text or after its room changed.  The echo puts the
// hour's text right after a blank and the value's right after the hour's: a
// byte written before the start overwrites the one before.
std::string formatted(float value, int width, int precision)
{
    constexpr std::size_t guard = 16;
    char buffer[guard + fixed_text_size + guard];
    std::memset(buffer, '#', sizeof buffer);
    std::size_t length = format_fixed(buffer + guard, value, width, precision);
    if (length > fixed_text_size)
        return "(longer than its room)";
    std::string text(buffer + guard, length);
    for (std::size_t i = 0; i < guard; ++i)
        if (buffer[i] != '#' || buffer[guard + fixed_text_size + i] != '#')
            return "(written outside its room: \"" + std::string(buffer, guard) + "\" before) " +
                   text;
    return text;
}

TEST(OutputStream, FormatsFixedOnTheExactBinaryValue)
{
    // clang-format off
    struct { float value; int width, precision; const char* text; } cases[] = {
        {20.5f, 5, 2, "20.50"},       {9.0f, 5, 2, " 9.00"},
        {12.9f, 7, 3, " 12.900"},     {1.0005f, 7, 3, "  1.000"},
        {1234.5f, 7, 3, "1234.500"},  // wider than its width
        {-43.0f, 7, 3, "-43.000"},    {-0.0f, 5, 2, "-0.00"},
        {-0.004f, 5, 2, "-0.00"},
        {0.125f, 5, 2, " 0.12"},      {0.375f, 5, 2, " 0.38"},  // ties to even
        {0.005f, 5, 2, " 0.00"},      {2.675f, 5, 2, " 2.67"},  // just below the tie
        {21474836.0f, 5, 2, "21474836.00"}, {2147483.5f, 7, 3, "2147483.500"},
        {21474838.0f, 5, 2, "21474838.00"},  // times 100 beyond 2^31: by std::to_chars
        {3e9f, 7, 3, "3000000000.000"},     {1e10f, 5, 2, "10000000000.00"},  // beyond 2^31
        // The edges of each width: the largest whole part that fits, the
        // first that does not, and a rounding that carries over the edge.
        {99.99f, 5, 2, "99.99"},      {100.0f, 5, 2, "100.00"},   {99.995f, 5, 2, "100.00"},
        {-9.99f, 5, 2, "-9.99"},      {-10.0f, 5, 2, "-10.00"},   {-9.995f, 5, 2, "-9.99"},
        {999.999f, 7, 3, "999.999"},  {1000.0f, 7, 3, "1000.000"}, {999.9995f, 7, 3, "1000.000"},
        {10000.0f, 7, 3, "10000.000"},
        {-99.999f, 7, 3, "-99.999"},  {-100.0f, 7, 3, "-100.000"},
        // Other widths and precisions.
        {6.5f, 1, 0, "6"},            {7.5f, 1, 0, "8"},          {9.5f, 1, 0, "10"},
        {-3.25f, 4, 1, "-3.2"},       {-9.96f, 4, 1, "-10.0"},    {0.0f, 0, 3, "0.000"},
        {12345.678f, 8, 2, "12345.68"}, {123456.7f, 8, 2, "123456.70"},
        {1.5f, 8, 4, "  1.5000"},     // a precision above 3: by std::to_chars
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(formatted(c.value, c.width, c.precision), c.text)
            << c.value << " at " << c.width << "." << c.precision;
}

// The float `steps` units in the last place away from `value`, on its side of zero.
float floats_away(float value, int steps)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    bits = static_cast<std::uint32_t>(static_cast<std::int64_t>(bits) + steps);
    float away;
    std::memcpy(&away, &bits, sizeof away);
    return away;
}

// Counts the texts of `value` (and of its negative) that differ from
// std::to_chars's, and reports the first few.
void compare_with_to_chars(float value, int width, int precision, int& mismatches)
{
    for (float signed_value : {value, -value}) {
        std::string text = formatted(signed_value, width, precision);
        std::string expected = to_chars_text(signed_value, width, precision);
        if (text != expected && ++mismatches <= 10)
            ADD_FAILURE() << std::hexfloat << signed_value << std::defaultfloat << " at " << width
                          << "." << precision << ": \"" << text << "\", not \"" << expected << '"';
    }
}

TEST(OutputStream, FormatsFixedAsToCharsDoesAroundEveryEdge)
{
    // Every width and precision the integer arithmetic takes, at every float
    // near a power of ten (where the whole part gains a digit), near the
    // roundings that reach one, and near the magnitude where std::to_chars
    // takes over; and the smallest floats.
    int mismatches = 0;
    for (int precision = 0; precision <= 3; ++precision) {
        double unit = std::pow(10.0, -precision);
        for (int width = 0; width <= 8; ++width) {
            for (int digits = 0; digits <= 10; ++digits) {
                double power = std::pow(10.0, digits);
                for (double edge : {power, power - unit / 2, power * unit})
                    for (int steps = -40; steps <= 40; ++steps)
                        compare_with_to_chars(floats_away(static_cast<float>(edge), steps), width,
                                              precision, mismatches);
            }
            float handover = static_cast<float>(2147483648.0 * unit);
            for (int steps = -40; steps <= 40; ++steps)
                compare_with_to_chars(floats_away(handover, steps), width, precision, mismatches);
            for (int steps = 0; steps <= 40; ++steps)
                compare_with_to_chars(floats_away(0.0f, steps), width, precision, mismatches);
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(OutputStream, FormatsFixedAsToCharsDoesOverTheEchosRange)
{
    // The echo's two formats at every 4093rd float from zero to 2^32, past
    // the magnitude where std::to_chars takes over.  bench/check_fixed
    // compares every float of that range.
    int mismatches = 0;
    for (std::uint32_t bits = 0; bits < 0x4F800000u; bits += 4093) {
        float value;
        std::memcpy(&value, &bits, sizeof value);
        compare_with_to_chars(value, 5, 2, mismatches);
        compare_with_to_chars(value, 7, 3, mismatches);
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
