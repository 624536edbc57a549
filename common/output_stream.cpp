#include "common/output_stream.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

void output_start(OutputStream& out, std::FILE* stream, char* buffer, std::size_t size)
{
    out.stream = stream;
    out.bytes = buffer;
    out.size = size;
    out.length = 0;
    out.failed = false;
}

static void write_buffer(OutputStream& out)
{
    if (out.length > 0 && !out.failed &&
        std::fwrite(out.bytes, 1, out.length, out.stream) != out.length)
        out.failed = true;
    out.length = 0;
}

char* output_reserve(OutputStream& out, std::size_t count)
{
    if (count > out.size) {
        out.failed = true;
        return nullptr;
    }
    if (out.size - out.length < count)
        write_buffer(out);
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
            write_buffer(out);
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

std::size_t fixed_digits_exact(char* digits, float value, int precision)
{
    static const double scale[] = {1.0, 10.0, 100.0, 1000.0};
    static const std::uint32_t unit[] = {1, 10, 100, 1000};
    if (precision < 0 || precision > 3)
        return 0;
    // A float's 24-bit significand times 10^p (below 2^10) takes at most 34
    // bits: the product is exact in double, and rounding it to an integer,
    // ties to even, rounds the exact binary value as std::to_chars does.
    double scaled = static_cast<double>(value) * scale[precision];
    if (!(std::fabs(scaled) < 2147483648.0))
        return 0;
    auto magnitude = static_cast<std::uint32_t>(std::fabs(std::nearbyint(scaled)));
    char* place = digits;
    if (std::signbit(value))
        *place++ = '-';
    place = std::to_chars(place, digits + 16, magnitude / unit[precision]).ptr;
    if (precision > 0) {
        *place++ = '.';
        std::uint32_t fraction = magnitude % unit[precision];
        for (int k = precision - 1; k >= 0; --k, fraction /= 10)
            place[k] = static_cast<char>('0' + fraction % 10);
        place += precision;
    }
    return static_cast<std::size_t>(place - digits);
}

void output_fixed(OutputStream& out, float value, int width, int precision)
{
    // Wide enough for any float in fixed notation with a few decimals.
    char digits[64];
    std::size_t length = fixed_digits_exact(digits, value, precision);
    if (length == 0) {
        std::to_chars_result made =
            std::to_chars(digits, digits + sizeof digits, static_cast<double>(value),
                          std::chars_format::fixed, precision);
        length = static_cast<std::size_t>(made.ptr - digits);
    }
    for (std::size_t pad = length; pad < static_cast<std::size_t>(width); ++pad)
        output_bytes(out, " ", 1);
    output_bytes(out, digits, length);
}

bool output_flush(OutputStream& out)
{
    write_buffer(out);
    if (!out.failed && std::fflush(out.stream) != 0)
        out.failed = true;
    return !out.failed;
}
