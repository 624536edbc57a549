// The two encodings of Japanese text the tool tells apart in what it reads,
// and the rules of a valid character in each.  Pure functions, the same on
// every platform.
//
// UTF-8 is valid as RFC 3629 has it: no overlong form, no surrogate, nothing
// beyond U+10FFFF.  Shift_JIS is ASCII, the half-width katakana 0xA1 to
// 0xDF, and a lead byte 0x81 to 0x9F or 0xE0 to 0xFC followed by a trail
// byte 0x40 to 0x7E or 0x80 to 0xFC (the Windows form, CP932, included).
#pragma once

#include <cstddef>

enum class TextEncoding { utf8, shift_jis };

// The length of the valid character at `text` in `encoding`, of the `left`
// bytes there (at least 1), or 0 when it is none.
std::size_t character_length(const unsigned char* text, std::size_t left, TextEncoding encoding);

// The length of the longest start of the `length` bytes of `text` that is
// whole valid characters in `encoding`.
std::size_t valid_text_length(const char* text, std::size_t length, TextEncoding encoding);

// Which encoding `length` bytes of `text` are in, when they tell: false for
// ASCII alone, which reads the same in both, and for bytes that are neither
// encoding.  UTF-8 when they are valid UTF-8 (which Shift_JIS text almost
// never is), else Shift_JIS when they are valid Shift_JIS.
bool tells_text_encoding(const char* text, std::size_t length, TextEncoding& encoding);
