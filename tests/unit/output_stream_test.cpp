#include <gtest/gtest.h>

#include <string>

#include "common/output_stream.h"

namespace {

TEST(OutputStream, ARoomLargerThanTheBufferFailsTheStream)
{
    char buffer[16];
    OutputStream out;
    output_start(out, nullptr, buffer, sizeof buffer);
    EXPECT_NE(output_reserve(out, sizeof buffer), nullptr);
    EXPECT_FALSE(out.failed);
    EXPECT_EQ(output_reserve(out, sizeof buffer + 1), nullptr);
    EXPECT_TRUE(out.failed);
    EXPECT_FALSE(output_flush(out));
}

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
        {3e9f, 7, 3, "3000000000.000"},     {1e10f, 5, 2, "10000000000.00"},  // beyond 2^31
    };
    // clang-format on
    for (const auto& c : cases) {
        char text[fixed_text_size];
        std::size_t length = format_fixed(text, c.value, c.width, c.precision);
        EXPECT_EQ(std::string(text, length), c.text) << c.value;
    }
}

}  // namespace
