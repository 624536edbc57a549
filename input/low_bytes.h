// Finding the bytes that can end a word, eight at a time: the readers scan
// a record or a line for its bytes below 0x21 (white space, CR and the
// other control bytes) without testing each byte on its own.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

// The bytes below 0x21 among the eight at `bytes`, each marked by its top
// bit.  A byte is below 0x21 when its top bit is clear and its low seven
// bits plus 0x5F do not reach 0x80; the sum stays below 0x100 in every
// byte, so nothing carries from one byte to the next.
inline std::uint64_t low_bytes(const unsigned char* bytes)
{
    static_assert(std::endian::native == std::endian::little, "the first byte is the lowest");
    constexpr std::uint64_t ones = 0x0101010101010101;
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    std::uint64_t at_least_0x21 = ((word & 0x7F * ones) + 0x5F * ones) | word;
    return ~at_least_0x21 & 0x80 * ones;
}
