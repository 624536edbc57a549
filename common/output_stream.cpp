#include "common/output_stream.h"

#include <charconv>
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

void output_fixed(OutputStream& out, double value, int width, int precision)
{
    // Wide enough for any double in fixed notation with a few decimals.
    char digits[400];
    std::to_chars_result made = std::to_chars(digits, digits + sizeof digits, value,
                                              std::chars_format::fixed, precision);
    std::size_t length = static_cast<std::size_t>(made.ptr - digits);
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
