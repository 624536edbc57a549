// Buffered output to a C stream.
//
// Every byte the program writes to the console or to the plot file passes
// through an OutputStream: pieces are gathered in a buffer that the owner
// provides and handed to the stream in large writes.  A write that fails sets
// `failed`, and the stream is not written to again; output_flush() reports
// the outcome, so callers need not test every piece.
#pragma once

#include <cstddef>
#include <cstdio>

struct OutputStream {
    std::FILE* stream;
    char* bytes;        // the buffer, owned by the caller
    std::size_t size;   // its size
    std::size_t length; // bytes gathered so far
    bool failed;
};

void output_start(OutputStream& out, std::FILE* stream, char* buffer, std::size_t size);
void output_bytes(OutputStream& out, const char* bytes, std::size_t count);
void output_text(OutputStream& out, const char* text);
// "%d" of an integer.
void output_int(OutputStream& out, long long value);
// "%W.Pf" of a number: correctly rounded on its exact binary value, ties to
// even, right-aligned in at least `width` characters.
void output_fixed(OutputStream& out, double value, int width, int precision);
// Contiguous room for `count` bytes (at most the buffer's size), to be
// filled by the caller and kept with output_commit().
char* output_reserve(OutputStream& out, std::size_t count);
void output_commit(OutputStream& out, std::size_t count);
// Hands the buffered bytes to the stream and flushes it; false if any write
// since output_start() failed.
bool output_flush(OutputStream& out);
