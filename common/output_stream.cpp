#include "common/output_stream.h"

#include "common/platform.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

void output_start(OutputStream& out, std::FILE* stream, char* buffer, std::size_t size)
{
    out.stream = stream;
    out.bytes = buffer;
    out.size = size;
    out.unit = 0;
    out.length = 0;
    out.failed = false;
    out.error = 0;
}

static void fail_stream(OutputStream& out, int error)
{
    if (!out.failed)
        out.error = error;
    out.failed = true;
}

static void write_buffer(OutputStream& out)
{
    if (out.length > 0 && !out.failed && !write_stream(out.stream, out.bytes, out.length))
        fail_stream(out, last_system_error());
    out.length = 0;
}

// The file system's favoured size, asked once, at the first full buffer,
// and halved until it takes at most half the buffer, so that the bytes
// carried over leave room behind them.
static std::size_t write_unit(OutputStream& out)
{
    if (out.unit == 0) {
        out.unit = favoured_write_size(out.stream);
        while (out.unit > 1 && out.unit > out.size / 2)
            out.unit /= 2;
    }
    return out.unit;
}

// Writes the whole units gathered and moves the rest to the buffer's start.
static void write_whole_units(OutputStream& out)
{
    std::size_t whole = out.length / write_unit(out) * out.unit;
    std::size_t rest = out.length - whole;
    out.length = whole;
    write_buffer(out);
    std::memmove(out.bytes, out.bytes + whole, rest);
    out.length = rest;
}

char* output_reserve(OutputStream& out, std::size_t count)
{
    if (count > out.size) {
        fail_stream(out, 0);
        return nullptr;
    }
    if (out.size - out.length < count)
        write_whole_units(out);
    if (out.size - out.length < count)
        write_buffer(out);  // what was carried over leaves too little room
    return out.bytes + out.length;
}

void output_commit(OutputStream& out, std::size_t count)
{
    out.length += count;
}

void output_bytes(OutputStream& out, const char* bytes, std::size_t count)
{
    while (count > 0) {
        if (out.length == out.size)
            write_whole_units(out);
        std::size_t room = out.size - out.length;
        std::size_t piece = count < room ? count : room;
        std::memcpy(out.bytes + out.length, bytes, piece);
        out.length += piece;
        bytes += piece;
        count -= piece;
    }
}

void output_text(OutputStream& out, const char* text)
{
    output_bytes(out, text, std::strlen(text));
}

void output_int(OutputStream& out, long long value)
{
    char digits[24];
    std::to_chars_result made = std::to_chars(digits, digits + sizeof digits, value);
    output_bytes(out, digits, static_cast<std::size_t>(made.ptr - digits));
}

// "00" to "99": the digits of a number below 100, two at a time.
struct DigitPairs {
    char of[200];
};

static constexpr DigitPairs digit_pairs = [] {
    DigitPairs pairs{};
    for (int number = 0; number < 100; ++number) {
        pairs.of[2 * number] = static_cast<char>('0' + number / 10);
        pairs.of[2 * number + 1] = static_cast<char>('0' + number % 10);
    }
    return pairs;
}();

// The digits of `number` written backwards, two at a time, to end at `end`:
// the first.
static char* put_digits_before(char* end, std::uint32_t number)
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
static void put_decimals(char* point, std::uint32_t thousandths)
{
    point[0] = '.';
    point[1] = static_cast<char>('0' + thousandths / 100);
    std::memcpy(point + 2, &digit_pairs.of[2 * (thousandths % 100)], 2);
}

std::size_t fixed_digits_exact(char* text, float value, int width, int precision)
{
    static const double scale[] = {1.0, 10.0, 100.0, 1000.0};
    static const std::uint32_t unit[] = {1, 10, 100, 1000};
    if (precision < 0 || precision > 3 || width < 0 || width > 8)
        return 0;
    // A float's 24-bit significand times 10^p (below 2^10) takes at most 34
    // bits: the product is exact in double, and rounding it to an integer,
    // ties to even, rounds the exact binary value as std::to_chars does.
    double scaled = std::fabs(static_cast<double>(value) * scale[precision]);
    if (!(scaled < 2147483648.0))
        return 0;
    // Adding and taking away 1.5 x 2^52 leaves a number below 2^51 rounded to
    // an integer by the rounding mode, which is to nearest, ties to even.
    constexpr double rounder = 6755399441055744.0;
    auto magnitude = static_cast<std::uint32_t>((scaled + rounder) - rounder);

    // Division by a constant, which compiles to a multiplication, not by a
    // table entry, which would take a slow division for every number.
    std::uint32_t whole = precision == 3   ? magnitude / 1000
                          : precision == 2 ? magnitude / 100
                          : precision == 1 ? magnitude / 10
                                           : magnitude;
    std::uint32_t fraction = magnitude - whole * unit[precision];

    // The common number fits its width: its text is written in place, from
    // the width's end backwards over blanks (the width is at most 8).  The
    // decimals are written as three, of which the first `precision` count;
    // the rest fall in the room after the text.
    static const std::uint32_t fitting[] = {1,      10,      100,      1000,     10000,
                                            100000, 1000000, 10000000, 100000000};
    bool negative = std::signbit(value);
    int decimals = precision > 0 ? 1 + precision : 0;
    int whole_room = width - decimals - (negative ? 1 : 0);
    if (whole_room > 0 && whole < fitting[whole_room]) {
        std::memset(text, ' ', 8);
        char* point = text + width - decimals;
        if (precision > 0)
            put_decimals(point, fraction * unit[3 - precision]);
        char* first = put_digits_before(point, whole);
        if (negative)
            first[-1] = '-';
        return static_cast<std::size_t>(width);
    }

    // A longer text is built among blanks: the whole part backwards from `point`,
    // then the point and three decimals, of which the first `precision` are
    // kept.  The blanks before it are the padding: the text right-aligned in
    // `width` starts `width` bytes before its end, or at its own first byte
    // when it is longer.  At most 12 bytes are the text (sign, ten digits
    // and the point), at most 16 are copied.
    char piece[32];
    std::memset(piece, ' ', sizeof piece);
    char* const point = piece + 12;
    char* place = put_digits_before(point, whole);
    if (negative)
        *--place = '-';
    char* text_end = point;
    if (precision > 0) {
        put_decimals(point, fraction * unit[3 - precision]);
        text_end += 1 + precision;
    }
    char* start = place < text_end - width ? place : text_end - width;
    std::memcpy(text, start, 16);
    return static_cast<std::size_t>(text_end - start);
}

// The text of a number that fixed_digits_exact() leaves out, kept apart so
// that the common numbers do not pay for its room.
[[gnu::noinline]] static std::size_t format_fixed_by_to_chars(char* text, float value, int width,
                                                              int precision)
{
    char digits[fixed_text_size];
    std::to_chars_result made = std::to_chars(digits, digits + sizeof digits,
                                              static_cast<double>(value), std::chars_format::fixed,
                                              precision);
    std::size_t length = static_cast<std::size_t>(made.ptr - digits);
    std::size_t pad = length < static_cast<std::size_t>(width)
                          ? static_cast<std::size_t>(width) - length
                          : 0;
    std::memset(text, ' ', pad);
    std::memcpy(text + pad, digits, length);
    return pad + length;
}

std::size_t format_fixed(char* text, float value, int width, int precision)
{
    if (std::size_t length = fixed_digits_exact(text, value, width, precision))
        return length;
    return format_fixed_by_to_chars(text, value, width, precision);
}

bool output_flush(OutputStream& out)
{
    write_buffer(out);
    if (!out.failed && std::fflush(out.stream) != 0)
        fail_stream(out, last_system_error());
    return !out.failed;
}
