// Buffered output to a C stream, the way every byte of the console and of
// the plot file leaves the program.
//
// The program keeps its own output layer rather than printf for three
// reasons: numbers are formatted with std::to_chars, correctly rounded on
// their exact binary value whatever the C runtime's printf does (Windows'
// rounds differently); pieces are gathered in a buffer the owner provides
// and handed on in large writes; and a failed write is remembered, so that
// callers need not test every piece.
//
// A caller keeps to this: the stream is unbuffered (setvbuf _IONBF), since
// this buffer is the only one; the buffer outlives the OutputStream; an
// output_reserve() of more than the buffer's size fails the stream and
// yields null; output_flush() comes before the stream is closed.
//
// A full buffer is written in whole multiples of the size of write the file
// system favours, and what is left over is carried to the next write: a
// write that ends part way into one of its blocks makes the next write
// fill that block again.  Only output_flush() writes a part block.
#pragma once

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

struct OutputStream {
    std::FILE* stream;
    char* bytes;         // the buffer, owned by the caller
    std::size_t size;    // its size
    std::size_t unit;    // writes before the flush are whole multiples of it; 0 until asked
    std::size_t length;  // bytes gathered so far
    bool failed;         // a write failed: nothing more is written
    int error;           // the system's error of that write (0: no room for a reserve)
};

void output_start(OutputStream& out, std::FILE* stream, char* buffer, std::size_t size);
void output_bytes(OutputStream& out, const char* bytes, std::size_t count);
void output_text(OutputStream& out, const char* text);
// "%d" of an integer.
void output_int(OutputStream& out, long long value);
// A line built whole in a caller's buffer before it goes out at once: each
// copies its text at `place` and returns the end.  An int takes at most
// int_text_size characters ("-2147483648").
constexpr std::size_t int_text_size = 11;
inline char* append_text(char* place, std::string_view text)
{
    std::memcpy(place, text.data(), text.size());
    return place + text.size();
}
inline char* append_int(char* place, int value)
{
    return std::to_chars(place, place + int_text_size, value).ptr;
}
// "%W.Pf" of a number into `text`, which has fixed_text_size bytes of room,
// all of which may be written; its length.  Correctly rounded on its exact
// binary value, ties to even, right-aligned in at least `width` characters;
// width and precision at most 8, so that the text fits fixed_text_size (a
// float's 39 digits, sign, point and decimals).
constexpr std::size_t fixed_text_size = 64;
inline std::size_t format_fixed(char* text, float value, int width, int precision);
// The same text by integer arithmetic, for 0 <= precision <= 3 and
// |value| x 10^precision below 2^31, into fixed_text_size bytes of room: its
// length, or 0 (and nothing written) when the value lies outside that range.
// bench/check_fixed proves it equal to std::to_chars over every such float.
std::size_t fixed_digits_exact(char* text, float value, int width, int precision);
// Contiguous room for `count` bytes, to be filled by the caller and kept
// with output_commit() of at most `count`; null, and the stream failed, when
// `count` exceeds the buffer.
char* output_reserve(OutputStream& out, std::size_t count);
inline void output_commit(OutputStream& out, std::size_t count)
{
    out.length += count;
}
// The room for `count` bytes after those gathered, when the buffer has it
// without a write, to be filled and kept with output_commit(); null, and
// nothing done, when it has not.  Bytes put there go out exactly as the same
// bytes given to output_bytes() would.
inline char* output_room(OutputStream& out, std::size_t count)
{
    return out.size - out.length >= count ? out.bytes + out.length : nullptr;
}
// Hands the buffered bytes to the stream and flushes it; false if any write
// since output_start() failed, with the system's error of the first in
// `error`.
bool output_flush(OutputStream& out);

// How format_fixed() is built.  It is inline, so that a caller's constant
// width and precision fold away: the common number, which fits its width,
// is written here; every other goes to fixed_digits_exact() and
// std::to_chars in output_stream.cpp.

// "00" to "99": the digits of a number below 100, two at a time.
struct DigitPairs {
    char of[200];
};

inline constexpr DigitPairs digit_pairs = [] {
    DigitPairs pairs{};
    for (int number = 0; number < 100; ++number) {
        pairs.of[2 * number] = static_cast<char>('0' + number / 10);
        pairs.of[2 * number + 1] = static_cast<char>('0' + number % 10);
    }
    return pairs;
}();

// The digits of `number` written backwards, two at a time, to end at `end`:
// the first.
inline char* put_digits_before(char* end, std::uint32_t number)
{
    char* place = end;
    while (number >= 100) {
        place -= 2;
        std::memcpy(place, &digit_pairs.of[2 * (number % 100)], 2);
        number /= 100;
    }
    if (number >= 10) {
        place -= 2;
        std::memcpy(place, &digit_pairs.of[2 * number], 2);
    } else {
        *--place = static_cast<char>('0' + number);
    }
    return place;
}

// The point and three decimals of `thousandths` (0 to 999) at `point`.
inline void put_decimals(char* point, std::uint32_t thousandths)
{
    point[0] = '.';
    point[1] = static_cast<char>('0' + thousandths / 100);
    std::memcpy(point + 2, &digit_pairs.of[2 * (thousandths % 100)], 2);
}

// A number's digits for "%W.Pf": its whole part, its decimals as
// thousandths (of which the first `precision` count) and its sign.
struct FixedDigits {
    std::uint32_t whole;
    std::uint32_t thousandths;
    bool negative;
};

// The digits of `value` in the range of fixed_digits_exact(): false when it
// lies outside.
inline bool fixed_digits_of(float value, int width, int precision, FixedDigits& digits)
{
    static constexpr double scale[] = {1.0, 10.0, 100.0, 1000.0};
    static constexpr std::uint32_t unit[] = {1, 10, 100, 1000};
    if (precision < 0 || precision > 3 || width < 0 || width > 8)
        return false;
    // A float's 24-bit significand times 10^p (below 2^10) takes at most 34
    // bits: the product is exact in double, and rounding it to an integer,
    // ties to even, rounds the exact binary value as std::to_chars does.
    double scaled = std::fabs(static_cast<double>(value) * scale[precision]);
    if (!(scaled < 2147483648.0))
        return false;
    // Adding and taking away 1.5 x 2^52 leaves a number below 2^51 rounded to
    // an integer by the rounding mode, which is to nearest, ties to even.
    constexpr double rounder = 6755399441055744.0;
    auto magnitude = static_cast<std::uint32_t>((scaled + rounder) - rounder);
    // Division by a constant, which compiles to a multiplication, also where
    // the precision is not known when compiling; a table entry would take a
    // slow division for every number.
    digits.whole = precision == 3   ? magnitude / 1000
                   : precision == 2 ? magnitude / 100
                   : precision == 1 ? magnitude / 10
                                    : magnitude;
    digits.thousandths = (magnitude - digits.whole * unit[precision]) * unit[3 - precision];
    digits.negative = std::signbit(value);
    return true;
}

// The text of `digits` when it fits `width`, written in place from the
// width's end backwards over blanks (the width is at most 8); 0, and
// nothing written, when it does not.  The decimals are written as three, of
// which the first `precision` count; the rest fall in the room after the
// text.
inline std::size_t put_fitting_digits(char* text, const FixedDigits& digits, int width,
                                      int precision)
{
    static constexpr std::uint32_t fitting[] = {1,      10,      100,      1000,     10000,
                                                100000, 1000000, 10000000, 100000000};
    int decimals = precision > 0 ? 1 + precision : 0;
    int whole_room = width - decimals - (digits.negative ? 1 : 0);
    if (whole_room <= 0 || digits.whole >= fitting[whole_room])
        return 0;
    std::memset(text, ' ', 8);
    char* point = text + width - decimals;
    if (precision > 0)
        put_decimals(point, digits.thousandths);
    char* first = put_digits_before(point, digits.whole);
    if (digits.negative)
        first[-1] = '-';
    return static_cast<std::size_t>(width);
}

// The text of fixed_digits_exact() when it fits `width`; 0 when it does not.
inline std::size_t fixed_digits_fitting(char* text, float value, int width, int precision)
{
    FixedDigits digits;
    if (!fixed_digits_of(value, width, precision, digits))
        return 0;
    return put_fitting_digits(text, digits, width, precision);
}

// Every number that fixed_digits_fitting() leaves out.
std::size_t format_fixed_other(char* text, float value, int width, int precision);

inline std::size_t format_fixed(char* text, float value, int width, int precision)
{
    if (std::size_t length = fixed_digits_fitting(text, value, width, precision))
        return length;
    return format_fixed_other(text, value, width, precision);
}
