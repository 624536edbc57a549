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
    char digits[16];
    char* place = digits;
    if (std::signbit(value))
        *place++ = '-';
    place = std::to_chars(place, digits + sizeof digits, whole).ptr;
    if (precision > 0) {
        // Three decimals always, of which the first `precision` are kept.
        std::uint32_t thousandths = fraction * unit[3 - precision];
        place[0] = '.';
        place[1] = static_cast<char>('0' + thousandths / 100);
        place[2] = static_cast<char>('0' + thousandths / 10 % 10);
        place[3] = static_cast<char>('0' + thousandths % 10);
        place += 1 + precision;
    }
    std::size_t length = static_cast<std::size_t>(place - digits);
    std::size_t pad = static_cast<std::size_t>(width) > length
                          ? static_cast<std::size_t>(width) - length
                          : 0;
    // Copies of fixed size take a few moves each: eight blanks (the widest
    // padding), then all 16 bytes of digits; the room after the text is the
    // caller's to overwrite.
    std::memcpy(text, "        ", 8);
    std::memcpy(text + pad, digits, sizeof digits);
    return pad + length;
}

std::size_t format_fixed(char* text, float value, int width, int precision)
{
    if (std::size_t length = fixed_digits_exact(text, value, width, precision))
        return length;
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

bool output_flush(OutputStream& out)
{
    write_buffer(out);
    if (!out.failed && std::fflush(out.stream) != 0)
        fail_stream(out, last_system_error());
    return !out.failed;
}
