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

// The bytes of those rules, for code that steps through text itself.
constexpr bool is_utf8_continuation(unsigned byte)
{
    return (byte & 0xC0u) == 0x80u;
}

// The length a UTF-8 lead byte gives (1 for ASCII, 2 to 4), or 0 for a byte
// that starts no character (a continuation, C0, C1, F5 and above).
constexpr std::size_t utf8_lead_length(unsigned byte)
{
    return byte < 0x80                    ? 1
           : byte >= 0xC2 && byte <= 0xDF ? 2
           : byte >= 0xE0 && byte <= 0xEF ? 3
           : byte >= 0xF0 && byte <= 0xF4 ? 4
                                          : 0;
}

constexpr bool is_shift_jis_lead(unsigned byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

constexpr bool is_shift_jis_trail(unsigned byte)
{
    return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

// The bytes of the full-width blank U+3000 that starts at `at` of the
// `length` bytes of `text` in `encoding` (E3 80 80, or 81 40), or 0.
constexpr std::size_t full_width_blank_length(const unsigned char* text, std::size_t length,
                                              std::size_t at, TextEncoding encoding)
{
    if (encoding == TextEncoding::shift_jis)
        return at + 1 < length && text[at] == 0x81 && text[at + 1] == 0x40 ? 2 : 0;
    return at + 2 < length && text[at] == 0xE3 && text[at + 1] == 0x80 && text[at + 2] == 0x80 ? 3
                                                                                               : 0;
}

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
