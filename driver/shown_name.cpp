#include "driver/shown_name.h"

#include <cstddef>
#include <cstring>

constexpr char cut_short[] = "...";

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

static std::size_t character_length(const unsigned char* text, std::size_t left, ShownText kind)
{
    switch (kind) {
    case ShownText::utf8:
        return utf8_length(text, left);
    case ShownText::shift_jis:
        return shift_jis_length(text, left);
    case ShownText::bytes:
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

const char* escape_name(const char* name, std::size_t length, ShownText kind, char* shown)
{
    const auto* text = reinterpret_cast<const unsigned char*>(name);
    char* end = shown + 4 * longest_shown_name;
    char* place = shown;
    while (length > 0) {
        if (place + 4 * 4 > end) {
            std::memcpy(place, cut_short, sizeof cut_short - 1);
            place += sizeof cut_short - 1;
            break;
        }
        std::size_t size = character_length(text, length, kind);
        if (size == 0 || (size == 1 && is_control(text[0]))) {
            place = put_escape(place, text[0], is_control(text[0]));
            size = 1;
        } else {
            std::memcpy(place, text, size);
            place += size;
        }
        text += size;
        length -= size;
    }
    *place = '\0';
    return shown;
}

const char* shown_name(const char* name, NameEncoding encoding, std::FILE* stream)
{
    static char shown[shown_name_size];
    ShownText kind = console_uses_utf8(stream)        ? ShownText::utf8
                     : console_uses_shift_jis(stream) ? ShownText::shift_jis
                                                      : ShownText::bytes;
    const char* text = text_for_stream(name, encoding, stream);
    return escape_name(text, std::strlen(text), kind, shown);
}
