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
#include <cstddef>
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
std::size_t format_fixed(char* text, float value, int width, int precision);
// The same text by integer arithmetic, for 0 <= precision <= 3 and
// |value| x 10^precision below 2^31, into fixed_text_size bytes of room: its
// length, or 0 (and nothing written) when the value lies outside that range.
// bench/check_fixed proves it equal to std::to_chars over every such float.
std::size_t fixed_digits_exact(char* text, float value, int width, int precision);
// Contiguous room for `count` bytes, to be filled by the caller and kept
// with output_commit() of at most `count`; null, and the stream failed, when
// `count` exceeds the buffer.
char* output_reserve(OutputStream& out, std::size_t count);
void output_commit(OutputStream& out, std::size_t count);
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
