#include <gtest/gtest.h>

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

}  // namespace
