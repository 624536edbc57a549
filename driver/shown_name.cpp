#include "driver/shown_name.h"

#include <cstddef>
#include <cstring>

constexpr char cut_short[] = "...";

static bool is_control(unsigned byte)
{
    return byte < 0x20 || byte == 0x7F;
}

static std::size_t shown_length(const unsigned char* text, std::size_t left, ShownText kind)
{
    switch (kind) {
    case ShownText::utf8:
        return character_length(text, left, TextEncoding::utf8);
    case ShownText::shift_jis:
        return character_length(text, left, TextEncoding::shift_jis);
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

// Escapes the `length` bytes of `text` at `place` as a stream showing `kind`
// shows them, as far as `end` leaves room for; the place after them.  When
// they do not all fit, "..." ends them and `cut` is set.
static char* escape_into(const char* name, std::size_t length, ShownText kind, char* place,
                         const char* end, bool& cut)
{
    const auto* text = reinterpret_cast<const unsigned char*>(name);
    while (length > 0) {
        if (place + 4 * 4 > end) {
            std::memcpy(place, cut_short, sizeof cut_short - 1);
            cut = true;
            return place + sizeof cut_short - 1;
        }
        std::size_t size = shown_length(text, length, kind);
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
    return place;
}

const char* escape_name(const char* name, std::size_t length, ShownText kind, char* shown)
{
    bool cut = false;
    *escape_into(name, length, kind, shown, shown + 4 * longest_shown_name, cut) = '\0';
    return shown;
}

static ShownText shown_kind(std::FILE* stream)
{
    return console_uses_utf8(stream)        ? ShownText::utf8
           : console_uses_shift_jis(stream) ? ShownText::shift_jis
                                            : ShownText::bytes;
}

const char* shown_name(const char* name, NameEncoding encoding, std::FILE* stream)
{
    static char shown[shown_name_size];
    const char* text = text_for_stream(name, encoding, stream);
    return escape_name(text, std::strlen(text), shown_kind(stream), shown);
}

// Each run of whole characters is converted on its own, so that a byte
// that is no text in the words' encoding stays the byte it was, to be
// escaped where the stream shows no such byte.
const char* shown_words(const char* words, TextEncoding encoding, std::FILE* stream)
{
    static char shown[shown_name_size];
    static char run[longest_shown_name + 1];
    ShownText kind = shown_kind(stream);
    const char* end = shown + 4 * longest_shown_name;
    char* place = shown;
    bool cut = false;
    std::size_t left = std::strlen(words);
    while (left > 0 && !cut) {
        std::size_t valid = valid_text_length(words, left, encoding);
        if (valid > longest_shown_name)
            valid = longest_shown_name;
        if (valid == 0) {
            place = escape_into(words, 1, kind, place, end, cut);
            ++words;
            --left;
            continue;
        }
        std::memcpy(run, words, valid);
        run[valid] = '\0';
        const char* text = text_in_encoding_for_stream(run, encoding, stream);
        place = escape_into(text, std::strlen(text), kind, place, end, cut);
        words += valid;
        left -= valid;
    }
    *place = '\0';
    return shown;
}
