#include "driver/shown_name.h"

#include <cstddef>
#include <cstring>

// Every byte of a name of the longest length shown escaped, and the mark of
// a name cut short.
constexpr std::size_t longest_shown = 4 * 4096;
constexpr char cut_short[] = "...";

enum class Encoding { bytes, utf8, shift_jis };

static bool is_control(unsigned byte)
{
    return byte < 0x20 || byte == 0x7F;
}

static bool is_continuation(unsigned byte)
{
    return (byte & 0xC0u) == 0x80u;
}

// The length of the valid UTF-8 character at `text`, or 0.
static std::size_t utf8_length(const unsigned char* text, std::size_t left)
{
    unsigned first = text[0];
    std::size_t length = first < 0x80                     ? 1
                         : first >= 0xC2 && first <= 0xDF ? 2
                         : first >= 0xE0 && first <= 0xEF ? 3
                         : first >= 0xF0 && first <= 0xF4 ? 4
                                                          : 0;
    if (length == 0 || length > left)
        return 0;
    for (std::size_t i = 1; i < length; ++i)
        if (!is_continuation(text[i]))
            return 0;
    unsigned second = text[1];
    if ((first == 0xE0 && second < 0xA0) || (first == 0xED && second > 0x9F) ||
        (first == 0xF0 && second < 0x90) || (first == 0xF4 && second > 0x8F))
        return 0;  // overlong, a surrogate, or beyond U+10FFFF
    return length;
}

// The length of the valid Shift_JIS character at `text`, or 0.
static std::size_t shift_jis_length(const unsigned char* text, std::size_t left)
{
    unsigned first = text[0];
    if (first < 0x80 || (first >= 0xA1 && first <= 0xDF))
        return 1;  // ASCII, or a half-width katakana
    if (!((first >= 0x81 && first <= 0x9F) || (first >= 0xE0 && first <= 0xFC)) || left < 2)
        return 0;
    unsigned second = text[1];
    return (second >= 0x40 && second <= 0x7E) || (second >= 0x80 && second <= 0xFC) ? 2 : 0;
}

static std::size_t character_length(const unsigned char* text, std::size_t left, Encoding encoding)
{
    switch (encoding) {
    case Encoding::utf8:
        return utf8_length(text, left);
    case Encoding::shift_jis:
        return shift_jis_length(text, left);
    case Encoding::bytes:
        break;
    }
    return 1;
}

// "\ooo" for a control byte, "\xHH" for one that is no text.
static char* put_escape(char* place, unsigned byte, bool control)
{
    static const char digits[] = "0123456789abcdef";
    *place++ = '\\';
    if (control) {
        *place++ = static_cast<char>('0' + (byte >> 6));
        *place++ = static_cast<char>('0' + ((byte >> 3) & 7u));
        *place++ = static_cast<char>('0' + (byte & 7u));
    } else {
        *place++ = 'x';
        *place++ = digits[byte >> 4];
        *place++ = digits[byte & 15u];
    }
    return place;
}

const char* shown_name(const char* name, NameEncoding encoding, std::FILE* stream)
{
    static char shown[longest_shown + sizeof cut_short];
    Encoding kind = console_uses_utf8(stream)        ? Encoding::utf8
                    : console_uses_shift_jis(stream) ? Encoding::shift_jis
                                                     : Encoding::bytes;
    const auto* text = reinterpret_cast<const unsigned char*>(
        text_for_stream(name, encoding, stream));
    std::size_t left = std::strlen(reinterpret_cast<const char*>(text));
    char* place = shown;
    while (left > 0) {
        if (place + 4 * 4 > shown + longest_shown) {
            std::memcpy(place, cut_short, sizeof cut_short - 1);
            place += sizeof cut_short - 1;
            break;
        }
        std::size_t length = character_length(text, left, kind);
        if (length == 0 || (length == 1 && is_control(text[0]))) {
            place = put_escape(place, text[0], is_control(text[0]));
            length = 1;
        } else {
            std::memcpy(place, text, length);
            place += length;
        }
        text += length;
        left -= length;
    }
    *place = '\0';
    return shown;
}
