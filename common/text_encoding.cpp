/*
 * Measures characters and whole runs of text by byte rules, and guesses the encoding from the
 * result. The per-encoding helpers return a character's size or 0, valid_text_length() adds those
 * sizes up until a 0, and tells_text_encoding() accepts an encoding only when that sum covers the
 * entire text.
 */
#include "common/text_encoding.h"

#include <cstdint>
#include <cstring>

static std::size_t utf8_length(const unsigned char* text, std::size_t left)
{
    unsigned first = text[0];
    std::size_t length = utf8_lead_length(first);
    // A character cut off by the end counts as invalid: E3 81 with two bytes left gives 0.
    if (length == 0 || length > left)
        return 0;
    for (std::size_t i = 1; i < length; ++i)
        if (!is_utf8_continuation(text[i]))
            return 0;
    unsigned second = text[1];
    // The loop accepts ED A0 80, which would decode to the surrogate U+D800; only the second
    // byte's range excludes it.
    if ((first == 0xE0 && second < 0xA0) || (first == 0xED && second > 0x9F) ||
        (first == 0xF0 && second < 0x90) || (first == 0xF4 && second > 0x8F))
        return 0;  // overlong, a surrogate, or beyond U+10FFFF
    return length;
}

static std::size_t shift_jis_length(const unsigned char* text, std::size_t left)
{
    unsigned first = text[0];
    if (first < 0x80 || (first >= 0xA1 && first <= 0xDF))
        return 1;  // ASCII, or a half-width katakana
    if (!is_shift_jis_lead(first) || left < 2)
        return 0;
    return is_shift_jis_trail(text[1]) ? 2 : 0;
}

std::size_t character_length(const unsigned char* text, std::size_t left, TextEncoding encoding)
{
    return encoding == TextEncoding::utf8 ? utf8_length(text, left) : shift_jis_length(text, left);
}

std::size_t valid_text_length(const char* text, std::size_t length, TextEncoding encoding)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::size_t valid = 0;
    while (valid < length) {
        std::size_t size = character_length(bytes + valid, length - valid, encoding);
        // A size of 0 would never advance the loop.
        if (size == 0)
            break;
        valid += size;
    }
    return valid;
}

// Eight bytes at a time: a log's every line may be looked at.
static bool is_ascii(const char* text, std::size_t length)
{
    constexpr std::uint64_t high_bits = 0x8080808080808080u;
    std::size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        std::uint64_t eight;
        // Copying avoids an unaligned read, and byte order is irrelevant because the mask treats
        // all eight bytes alike.
        std::memcpy(&eight, text + i, 8);
        if ((eight & high_bits) != 0)
            return false;
    }
    for (; i < length; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return false;
    return true;
}

bool tells_text_encoding(const char* text, std::size_t length, TextEncoding& encoding)
{
    // Empty text also ends here, with `encoding` left unchanged.
    if (is_ascii(text, length))
        return false;
    // Order decides ties: C3 A9 is one UTF-8 character but also two half-width katakana.
    static const TextEncoding tried[] = {TextEncoding::utf8, TextEncoding::shift_jis};
    for (TextEncoding candidate : tried) {
        if (valid_text_length(text, length, candidate) == length) {
            encoding = candidate;
            return true;
        }
    }
    return false;
}
