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
// this buffer is the only one; the buffer outlives the OutputStream;
// output_flush() comes before the stream is closed.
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
    int error;           // the system's error of that write
};

void output_start(OutputStream& out, std::FILE* stream, char* buffer, std::size_t size);
void output_bytes(OutputStream& out, const char* bytes, std::size_t count);
void output_text(OutputStream& out, const char* text);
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
// The same text by std::to_chars.  format_fixed() writes by it the numbers
// its integer arithmetic leaves out: a precision above 3, a width above 8,
// and a magnitude times 10^precision of 2^31 or more.
std::size_t format_fixed_by_to_chars(char* text, float value, int width, int precision);
// The room for `count` bytes after those gathered, when the buffer has it
// without a write, to be filled and kept with output_commit(); null, and
// nothing done, when it has not.  Bytes put there go out exactly as the same
// bytes given to output_bytes() would.
inline char* output_room(OutputStream& out, std::size_t count)
{
    return out.size - out.length >= count ? out.bytes + out.length : nullptr;
}
inline void output_commit(OutputStream& out, std::size_t count)
{
    out.length += count;
}
// Hands the buffered bytes to the stream and flushes it; false if any write
// since output_start() failed, with the system's error of the first in
// `error`.
bool output_flush(OutputStream& out);

// How format_fixed() is built.  It is inline, so that a caller's constant
// width and precision fold away.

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

inline std::size_t format_fixed(char* text, float value, int width, int precision)
{
    static constexpr double scale[] = {1.0, 10.0, 100.0, 1000.0};
    static constexpr std::uint32_t unit[] = {1, 10, 100, 1000};
    static constexpr std::uint32_t power_of_ten[] = {1,         10,        100,     1000,
                                                     10000,     100000,    1000000, 10000000,
                                                     100000000, 1000000000};
    if (precision < 0 || precision > 3 || width < 0 || width > 8)
        return format_fixed_by_to_chars(text, value, width, precision);
    // A float's 24-bit significand times 10^p (below 2^10) takes at most 34
    // bits: the product is exact in double, and rounding it to an integer,
    // ties to even, rounds the exact binary value as std::to_chars does.
    double scaled = std::fabs(static_cast<double>(value) * scale[precision]);
    if (!(scaled < 2147483648.0))
        return format_fixed_by_to_chars(text, value, width, precision);
    // Adding and taking away 1.5 x 2^52 leaves a number below 2^51 rounded to
    // an integer by the rounding mode, which is to nearest, ties to even.
    constexpr double rounder = 6755399441055744.0;
    auto magnitude = static_cast<std::uint32_t>((scaled + rounder) - rounder);
    // Division by a constant, which compiles to a multiplication, also where
    // the precision is not known when compiling; a table entry would take a
    // slow division for every number.
    std::uint32_t whole = precision == 3   ? magnitude / 1000
                          : precision == 2 ? magnitude / 100
                          : precision == 1 ? magnitude / 10
                                           : magnitude;
    std::uint32_t thousandths = (magnitude - whole * unit[precision]) * unit[3 - precision];
    bool negative = std::signbit(value);

    // The text is the width long when the whole part fits the room that the
    // sign and the decimals leave; else as long as sign, digits (at most 10)
    // and decimals are, at most 15 bytes.
    int decimals = precision > 0 ? 1 + precision : 0;
    int sign = negative ? 1 : 0;
    int whole_room = width - decimals - sign;
    int length = width;
    if (whole_room <= 0 || whole >= power_of_ten[whole_room]) {
        int digits = 1;
        while (digits < 10 && whole >= power_of_ten[digits])
            ++digits;
        length = sign + digits + decimals;
    }
    // Written in place backwards from the point over blanks.  The decimals
    // are written as three, of which the first `precision` count; the rest
    // fall in the room after the text.
    std::memset(text, ' ', 16);
    char* point = text + length - decimals;
    if (precision > 0) {
        point[0] = '.';
        point[1] = static_cast<char>('0' + thousandths / 100);
        std::memcpy(point + 2, &digit_pairs.of[2 * (thousandths % 100)], 2);
    }
    char* first = put_digits_before(point, whole);
    if (negative)
        first[-1] = '-';
    return static_cast<std::size_t>(length);
}
