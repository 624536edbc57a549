#include "driver/typed_text.h"

#include <cstring>
#include <iterator>

#include "common/text_encoding.h"

static unsigned byte_at(const char* text, std::size_t length, std::size_t i)
{
    return i < length ? static_cast<unsigned char>(text[i]) : 0u;
}

// The bytes of the character at `i`: in Shift_JIS two for a lead byte and
// the trail byte after it, else one.  In UTF-8 every byte of a character
// but the first is 0x80 or above, so that no byte of one is ever taken for
// ASCII: a byte at a time will do.
static std::size_t character_length(const char* text, std::size_t length, std::size_t i,
                                    TypedEncoding encoding)
{
    if (encoding == TypedEncoding::shift_jis && is_shift_jis_lead(byte_at(text, length, i)) &&
        i + 1 < length && is_shift_jis_trail(byte_at(text, length, i + 1)))
        return 2;
    return 1;
}

// The bytes of the blank that starts at `i` (a character's start), or 0.
static std::size_t blank_length(const char* text, std::size_t length, std::size_t i,
                                TypedEncoding encoding)
{
    unsigned first = byte_at(text, length, i);
    if (first == ' ' || first == '\t')
        return 1;
    return full_width_blank_length(reinterpret_cast<const unsigned char*>(text), length, i,
                                   encoding == TypedEncoding::shift_jis ? TextEncoding::shift_jis
                                                                        : TextEncoding::utf8);
}

std::size_t trim_typed_blanks(char* text, std::size_t length, TypedEncoding encoding)
{
    std::size_t first = 0;
    while (std::size_t blank = first < length ? blank_length(text, length, first, encoding) : 0)
        first += blank;
    std::size_t end = first;
    for (std::size_t i = first; i < length;) {
        if (std::size_t blank = blank_length(text, length, i, encoding)) {
            i += blank;
        } else {
            i += character_length(text, length, i, encoding);
            end = i;
        }
    }
    std::memmove(text, text + first, end - first);
    text[end - first] = '\0';
    return end - first;
}

// `text` without its first and last byte, when they are `quote`.  No
// Shift_JIS second byte is a quote's (they start at 0x40).
static bool strip_quotes(char* text, std::size_t& length, char quote)
{
    if (length < 2 || text[0] != quote || text[length - 1] != quote)
        return false;
    std::memmove(text, text + 1, length - 2);
    length -= 2;
    text[length] = '\0';
    return true;
}

// Moves the character at `from` to `kept`; the place after each.
static void keep_character(char* text, std::size_t length, std::size_t& from, std::size_t& kept,
                           TypedEncoding encoding)
{
    std::size_t bytes = character_length(text, length, from, encoding);
    std::memmove(text + kept, text + from, bytes);
    from += bytes;
    kept += bytes;
}

// A name in single quotes as a shell writes it, each ' inside as '\'':
// without them.
static std::size_t remove_single_quotes(char* text, std::size_t length, TypedEncoding encoding)
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < length;) {
        if (text[i] == '\'' && i + 4 <= length && std::memcmp(text + i, "'\\''", 4) == 0)
            i += 3;
        keep_character(text, length, i, kept, encoding);
    }
    text[kept] = '\0';
    return kept;
}

// A name with backslash escapes (my\ night.txt): each backslash gives the
// character after it.
static std::size_t remove_backslashes(char* text, std::size_t length, TypedEncoding encoding)
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < length;) {
        if (text[i] == '\\' && i + 1 < length)
            ++i;
        keep_character(text, length, i, kept, encoding);
    }
    text[kept] = '\0';
    return kept;
}

// ~/ at the start of a name: the home folder, when the name still fits.
static std::size_t expand_home(char* text, std::size_t length, std::size_t size, const char* home)
{
    if (length < 2 || text[0] != '~' || text[1] != '/' || home == nullptr)
        return length;
    std::size_t home_length = std::strlen(home);
    if (home_length + length - 1 >= size)
        return length;
    std::memmove(text + home_length, text + 1, length);  // the NUL too
    std::memcpy(text, home, home_length);
    return home_length + length - 1;
}

std::size_t unquote_typed_name(char* text, std::size_t length, std::size_t size,
                               const NameRules& rules)
{
    if (strip_quotes(text, length, '"') || !rules.shell_quoting)
        return length;
    if (strip_quotes(text, length, '\''))
        length = remove_single_quotes(text, length, rules.encoding);
    else
        length = remove_backslashes(text, length, rules.encoding);
    return expand_home(text, length, size, rules.home);
}

// The full-width forms in UTF-8: U+FF01 to U+FF5E are EF BC 81 to EF BD 9E.
static std::size_t fold_utf8_full_width(char* text, std::size_t length)
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < length;) {
        unsigned first = byte_at(text, length, i);
        unsigned second = byte_at(text, length, i + 1);
        unsigned third = byte_at(text, length, i + 2);
        bool three_bytes = (first & 0xF0u) == 0xE0u && (second & 0xC0u) == 0x80u &&
                           (third & 0xC0u) == 0x80u;
        unsigned code = (first & 0x0Fu) << 12 | (second & 0x3Fu) << 6 | (third & 0x3Fu);
        if (three_bytes && code >= 0xFF01 && code <= 0xFF5E) {
            text[kept++] = static_cast<char>(code - 0xFF01 + 0x21);
            i += 3;
        } else if (three_bytes && code == 0x3000) {
            text[kept++] = ' ';
            i += 3;
        } else {
            text[kept++] = text[i++];
        }
    }
    text[kept] = '\0';
    return kept;
}

// The same forms in Shift_JIS (code page 932): the two bytes of U+FF01 to
// U+FF5E in order, and 81 40 for the ideographic space.
static const unsigned short shift_jis_full_width[] = {
    0x8149, 0xEEFC, 0x8194, 0x8190, 0x8193, 0x8195, 0xEEFB, 0x8169, 0x816A, 0x8196, 0x817B, 0x8143,
    0x817C, 0x8144, 0x815E, 0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254, 0x8255, 0x8256, 0x8257,
    0x8258, 0x8146, 0x8147, 0x8183, 0x8181, 0x8184, 0x8148, 0x8197, 0x8260, 0x8261, 0x8262, 0x8263,
    0x8264, 0x8265, 0x8266, 0x8267, 0x8268, 0x8269, 0x826A, 0x826B, 0x826C, 0x826D, 0x826E, 0x826F,
    0x8270, 0x8271, 0x8272, 0x8273, 0x8274, 0x8275, 0x8276, 0x8277, 0x8278, 0x8279, 0x816D, 0x815F,
    0x816E, 0x814F, 0x8151, 0x814D, 0x8281, 0x8282, 0x8283, 0x8284, 0x8285, 0x8286, 0x8287, 0x8288,
    0x8289, 0x828A, 0x828B, 0x828C, 0x828D, 0x828E, 0x828F, 0x8290, 0x8291, 0x8292, 0x8293, 0x8294,
    0x8295, 0x8296, 0x8297, 0x8298, 0x8299, 0x829A, 0x816F, 0x8162, 0x8170, 0x8160,
};
static_assert(std::size(shift_jis_full_width) == 0x7E - 0x21 + 1);

// The ASCII character a Shift_JIS pair stands for, or 0.
static char shift_jis_folded(unsigned pair)
{
    if (pair == 0x8140)
        return ' ';
    for (std::size_t i = 0; i < std::size(shift_jis_full_width); ++i)
        if (shift_jis_full_width[i] == pair)
            return static_cast<char>(0x21 + i);
    return '\0';
}

static std::size_t fold_shift_jis_full_width(char* text, std::size_t length)
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < length;) {
        unsigned first = byte_at(text, length, i);
        if (is_shift_jis_lead(first) && i + 1 < length) {
            char folded = shift_jis_folded(first << 8 | byte_at(text, length, i + 1));
            if (folded != '\0') {
                text[kept++] = folded;
            } else {
                text[kept++] = text[i];
                text[kept++] = text[i + 1];
            }
            i += 2;
        } else {
            text[kept++] = text[i++];
        }
    }
    text[kept] = '\0';
    return kept;
}

std::size_t fold_full_width(char* text, std::size_t length, TypedEncoding encoding)
{
    return encoding == TypedEncoding::shift_jis ? fold_shift_jis_full_width(text, length)
                                                : fold_utf8_full_width(text, length);
}

// 「はい」 and 「いいえ」 in UTF-8 and in Shift_JIS.
static const char yes_utf8[] = "\xE3\x81\xAF\xE3\x81\x84";
static const char no_utf8[] = "\xE3\x81\x84\xE3\x81\x84\xE3\x81\x88";
static const char yes_shift_jis[] = "\x82\xCD\x82\xA2";
static const char no_shift_jis[] = "\x82\xA2\x82\xA2\x82\xA6";

static bool starts_with(const char* text, std::size_t length, const char* word)
{
    std::size_t word_length = std::strlen(word);
    return length >= word_length && std::memcmp(text, word, word_length) == 0;
}

YesOrNo read_yes_or_no(const char* text, std::size_t length, TypedEncoding encoding)
{
    bool shift_jis = encoding == TypedEncoding::shift_jis;
    char first = length > 0 ? text[0] : '\0';
    if (first == 'y' || first == 'Y' ||
        starts_with(text, length, shift_jis ? yes_shift_jis : yes_utf8))
        return YesOrNo::yes;
    if (first == 'n' || first == 'N' ||
        starts_with(text, length, shift_jis ? no_shift_jis : no_utf8))
        return YesOrNo::no;
    return YesOrNo::neither;
}
