/*
 * Gathers output in a buffer the caller supplies and passes it to a stdio stream in large pieces,
 * and formats floats as padded fixed-point text. A stream must be set up by output_start() before
 * bytes are added, and ended with output_flush(), which alone writes out a partly filled buffer. A
 * failure is remembered in the stream, not returned by each call, so callers can write on and ask
 * once at the end.
 */
#include "common/output_stream.h"

#include "common/platform.h"

#include <charconv>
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
    // The first error is kept, as later ones may only follow from it.
    if (!out.failed)
        out.error = error;
    out.failed = true;
}

static void write_buffer(OutputStream& out)
{
    if (out.length > 0 && !out.failed && !write_stream(out.stream, out.bytes, out.length))
        fail_stream(out, last_system_error());
    // Emptied even after a failure: the bytes are dropped, so output_bytes() always finds room and
    // comes to an end.
    out.length = 0;
}

// The file system's favoured size, asked once, at the first full buffer,
// and halved until it takes at most half the buffer, so that the bytes
// carried over leave room behind them.
static std::size_t write_unit(OutputStream& out)
{
    if (out.unit == 0) {
        out.unit = favoured_write_size(out.stream);
        // A unit of 65536 with a buffer of 32768 is halved twice, to 16384. Stopping at 1 keeps
        // the halving from reaching 0, by which write_whole_units() would divide.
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
    // write_buffer() writes `length` bytes and then zeroes it, so the length is cut to the whole
    // units first and set to the rest afterwards.
    out.length = whole;
    write_buffer(out);
    std::memmove(out.bytes, out.bytes + whole, rest);
    out.length = rest;
}

void output_bytes(OutputStream& out, const char* bytes, std::size_t count)
{
    while (count > 0) {
        // A full buffer is written only when more bytes come, so text that just fills it waits for
        // the next call or the flush.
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

std::size_t format_fixed_by_to_chars(char* text, float value, int width, int precision)
{
    char digits[fixed_text_size];
    std::to_chars_result made = std::to_chars(digits, digits + sizeof digits,
                                              static_cast<double>(value), std::chars_format::fixed,
                                              precision);
    std::size_t length = static_cast<std::size_t>(made.ptr - digits);
    // Comparing before subtracting keeps the unsigned pad from wrapping when the number is wider
    // than `width`, which is then written whole. For 3.14159 with width 5 and precision 2, "3.14"
    // gets one blank and 5 is returned; no null byte is added.
    std::size_t pad = length < static_cast<std::size_t>(width)
                          ? static_cast<std::size_t>(width) - length
                          : 0;
    std::memset(text, ' ', pad);
    std::memcpy(text + pad, digits, length);
    return pad + length;
}

bool output_flush(OutputStream& out)
{
    // The gathered bytes must reach the stream before fflush() can push them on.
    write_buffer(out);
    if (!out.failed && std::fflush(out.stream) != 0)
        fail_stream(out, last_system_error());
    return !out.failed;
}
