// The one-line editor's line, keys and view: see line_editor.h.
#include "common/line_editor.h"

#include <cstring>
#include <cwchar>

#include "common/text_encoding.h"

std::size_t character_size(const char* bytes, std::size_t count, LineEncoding encoding)
{
    // Tested before bytes[0] is read, so a caller may pass the end of its text; next_character()
    // and view_line() rely on the 0 to stay put there.
    if (count == 0)
        return 0;
    auto lead = static_cast<unsigned char>(bytes[0]);
    if (encoding == LineEncoding::shift_jis)
        return is_shift_jis_lead(lead) && count >= 2 &&
                       is_shift_jis_trail(static_cast<unsigned char>(bytes[1]))
                   ? 2
                   : 1;
    std::size_t length = utf8_lead_length(lead);
    // A character cut short counts as single bytes here: E3 81 without its third byte gives 1,
    // then 1 again. That is why decode_key() asks character_incomplete() first while bytes are
    // still arriving.
    if (length == 0 || count < length)
        return 1;
    for (std::size_t i = 1; i < length; ++i)
        if (!is_utf8_continuation(static_cast<unsigned char>(bytes[i])))
            return 1;
    return length;
}

bool character_incomplete(const char* bytes, std::size_t count, LineEncoding encoding)
{
    if (count == 0)
        return false;
    auto lead = static_cast<unsigned char>(bytes[0]);
    if (encoding == LineEncoding::shift_jis)
        return count == 1 && is_shift_jis_lead(lead);
    std::size_t length = utf8_lead_length(lead);
    // This also holds for a length of 0, a byte that starts no character, so such a byte is not
    // waited for.
    if (count >= length)
        return false;
    // One wrong byte among those already here means the character can never be completed. After E3
    // 41 the answer is false, so decode_key() takes E3 alone and 41 becomes the next key instead
    // of being held back.
    for (std::size_t i = 1; i < count; ++i)
        if (!is_utf8_continuation(static_cast<unsigned char>(bytes[i])))
            return false;
    return true;
}

std::size_t previous_character(const char* bytes, std::size_t at, LineEncoding encoding)
{
    // With "a" followed by E3 81 82 and `at` 4, the walk steps from 0 to 1, finds that 1 + 3
    // reaches 4 and returns 1. With `at` 0 the loop is not entered and the answer is 0, the line's
    // start.
    std::size_t start = 0;
    while (start < at) {
        std::size_t size = character_size(bytes + start, at - start, encoding);
        if (start + size >= at)
            return start;
        start += size;
    }
    return 0;
}

// Bytes from 0x80 up are no controls here: they belong to characters, and printable_columns()
// judges them.
static bool is_control(unsigned char byte)
{
    return byte < 0x20 || byte == 0x7F;
}

// The character as a wide character of the locale, or -1 when it is none.
static int printable_columns(const char* bytes, std::size_t size)
{
    std::mbstate_t state{};
    wchar_t wide = 0;
    std::size_t used = std::mbrtowc(&wide, bytes, size, &state);
    // One comparison catches every failure: mbrtowc() returns huge values for an invalid or
    // unfinished character and 0 for a null byte, none of which equals `size`. wcwidth() below
    // gives -1 for an unprintable character too, so callers need only test the sign.
    if (used != size)
        return -1;
    return wcwidth(wide);
}

// The cases and their order must match character_shown(): the columns counted here have to be
// those its bytes take, or the cursor would be drawn beside its character.
int character_columns(const char* bytes, std::size_t size)
{
    auto first = static_cast<unsigned char>(bytes[0]);
    if (first == '\t')
        return 1;
    if (size == 1 && is_control(first))
        return 2;
    int columns = printable_columns(bytes, size);
    return columns < 0 ? 1 : columns;
}

std::size_t character_shown(const char* bytes, std::size_t size, char* shown)
{
    auto first = static_cast<unsigned char>(bytes[0]);
    if (first == '\t') {
        shown[0] = ' ';
        return 1;
    }
    if (size == 1 && is_control(first)) {
        shown[0] = '^';
        // Flipping bit 0x40 gives the caret letter: 0x01 becomes 0x41, 'A', and 0x7F becomes 0x3F,
        // '?'.
        shown[1] = static_cast<char>(first ^ 0x40);
        return 2;
    }
    if (printable_columns(bytes, size) < 0) {
        shown[0] = '?';
        return 1;
    }
    std::memcpy(shown, bytes, size);
    return size;
}

// The key of an escape sequence ESC [ ... or ESC O ...; `count` bytes from
// the ESC.  A sequence not listed is ignored whole: its parameters and its
// final byte.
static Key decode_escape(const char* bytes, std::size_t count)
{
    if (count < 2)
        return {KeyKind::incomplete, 0};
    // Only the ESC is dropped; the byte after it is decoded as a key of its own.
    if (bytes[1] != '[' && bytes[1] != 'O')
        return {KeyKind::ignored, 1};
    std::size_t end = 2;
    while (end < count && bytes[end] >= 0x30 && bytes[end] <= 0x3F)
        ++end;  // parameter bytes
    while (end < count && bytes[end] >= 0x20 && bytes[end] <= 0x2F)
        ++end;  // intermediate bytes
    // The final byte has not come. A size of 0 takes nothing, so the same bytes can be decoded
    // again from the ESC once more have been read.
    if (end == count)
        return {KeyKind::incomplete, 0};
    // The byte at `end` is the final one, whatever it is. For ESC [ 3 ~ the parameter loop stops
    // at end 3, so size is 4 and the three bytes after the ESC are compared with "[3~".
    std::size_t size = end + 1;
    static const struct {
        const char* sequence;
        KeyKind kind;
    } known[] = {
        {"[A", KeyKind::previous},
        {"OA", KeyKind::previous},
        {"[B", KeyKind::next},
        {"OB", KeyKind::next},
        {"[C", KeyKind::right},
        {"OC", KeyKind::right},
        {"[D", KeyKind::left},
        {"OD", KeyKind::left},
        {"[H", KeyKind::home},
        {"OH", KeyKind::home},
        {"[1~", KeyKind::home},
        {"[7~", KeyKind::home},
        {"[F", KeyKind::end},
        {"OF", KeyKind::end},
        {"[4~", KeyKind::end},
        {"[8~", KeyKind::end},
        {"[3~", KeyKind::delete_forward},
    };
    // Lengths are compared first, so memcmp() stays inside both texts and a sequence with extra
    // parameters, such as ESC [ 1 ; 5 C, matches nothing and is ignored whole.
    for (const auto& entry : known)
        if (std::strlen(entry.sequence) == size - 1 &&
            std::memcmp(entry.sequence, bytes + 1, size - 1) == 0)
            return {entry.kind, size};
    return {KeyKind::ignored, size};
}

Key decode_key(const char* bytes, std::size_t count, LineEncoding encoding)
{
    if (count == 0)
        return {KeyKind::incomplete, 0};
    // The control bytes with a meaning are picked out before the general is_control() test below,
    // which would otherwise ignore them, the tab included.
    switch (static_cast<unsigned char>(bytes[0])) {
    case 0x1B:
        return decode_escape(bytes, count);
    case '\r':
    case '\n':
        return {KeyKind::enter, 1};
    case 0x7F:
    case 0x08:
        return {KeyKind::backspace, 1};
    case 0x04:
        return {KeyKind::end_of_answers, 1};
    case 0x15:
        return {KeyKind::clear, 1};
    case 0x16:
        return {KeyKind::quote, 1};
    case '\t':
        return {KeyKind::insert, 1};
    default:
        break;
    }
    if (is_control(static_cast<unsigned char>(bytes[0])))
        return {KeyKind::ignored, 1};
    if (character_incomplete(bytes, count, encoding))
        return {KeyKind::incomplete, 0};
    return {KeyKind::insert, character_size(bytes, count, encoding)};
}

bool insert_bytes(EditedLine& line, const char* bytes, std::size_t count)
{
    // The sum must stay below the array's size: a line of 8190 bytes takes one more, a line of
    // 8191 takes none. Nothing has been changed yet, so a refusal leaves line and cursor intact.
    if (line.length + count >= edited_line_size)
        return false;
    // The tail moves right by `count` over its own old place, hence memmove(), and it must move
    // before the new bytes are copied over its start.
    std::memmove(line.bytes + line.cursor + count, line.bytes + line.cursor,
                 line.length - line.cursor);
    std::memcpy(line.bytes + line.cursor, bytes, count);
    line.length += count;
    line.cursor += count;
    return true;
}

bool set_line(EditedLine& line, const char* bytes, std::size_t count)
{
    // Emptying first gives insert_bytes() the whole array and no tail to move; it is also why a
    // refusal leaves the line empty.
    line.length = 0;
    line.cursor = 0;
    return insert_bytes(line, bytes, count);
}

// Removes the bytes from `from` to `to`, the cursor at `from`.
static void remove_bytes(EditedLine& line, std::size_t from, std::size_t to)
{
    // Both offsets must be character starts with from <= to <= length. Removing 1 to 2 from "abcd"
    // moves "cd" down, leaving "acd" with length 3 and the cursor at 1; equal offsets remove
    // nothing.
    std::memmove(line.bytes + from, line.bytes + to, line.length - to);
    line.length -= to - from;
    line.cursor = from;
}

// At the line's end character_size() sees no bytes and gives 0, so Right and Delete need no check
// of their own there.
static std::size_t next_character(const EditedLine& line)
{
    return line.cursor +
           character_size(line.bytes + line.cursor, line.length - line.cursor, line.encoding);
}

EditResult apply_key(EditedLine& line, const Key& key, const char* bytes)
{
    // Recall, acceptance and the end of the answers are only reported; the line is left untouched
    // for the caller to act on.
    switch (key.kind) {
    case KeyKind::insert:
        return insert_bytes(line, bytes, key.size) ? EditResult::edited : EditResult::refused;
    case KeyKind::left:
        if (line.cursor > 0)
            line.cursor = previous_character(line.bytes, line.cursor, line.encoding);
        return EditResult::edited;
    case KeyKind::right:
        line.cursor = next_character(line);
        return EditResult::edited;
    case KeyKind::home:
        line.cursor = 0;
        return EditResult::edited;
    case KeyKind::end:
        line.cursor = line.length;
        return EditResult::edited;
    case KeyKind::backspace:
        if (line.cursor > 0)
            remove_bytes(line, previous_character(line.bytes, line.cursor, line.encoding),
                         line.cursor);
        return EditResult::edited;
    case KeyKind::delete_forward:
        remove_bytes(line, line.cursor, next_character(line));
        return EditResult::edited;
    case KeyKind::clear:
        line.length = 0;
        line.cursor = 0;
        return EditResult::edited;
    case KeyKind::previous:
        return EditResult::recall_previous;
    case KeyKind::next:
        return EditResult::recall_next;
    case KeyKind::enter:
        return EditResult::accepted;
    case KeyKind::end_of_answers:
        // On a line with text Ctrl-D changes nothing, yet it is reported as an edit.
        return line.length == 0 ? EditResult::ended : EditResult::edited;
    // These kinds do nothing to the line here; the byte that follows Ctrl-V has to be put in by
    // the caller.
    case KeyKind::quote:
    case KeyKind::incomplete:
    case KeyKind::ignored:
        break;
    }
    return EditResult::edited;
}

// The columns from byte `from` to byte `to` of `text`.
static int columns_between(const char* text, std::size_t from, std::size_t to,
                           LineEncoding encoding)
{
    int columns = 0;
    while (from < to) {
        std::size_t size = character_size(text + from, to - from, encoding);
        columns += character_columns(text + from, size);
        from += size;
    }
    return columns;
}

// The last byte shown from `first` in `width` columns: whole characters.
static std::size_t shown_end(const char* text, std::size_t count, std::size_t first, int width,
                             LineEncoding encoding)
{
    int used = 0;
    std::size_t end = first;
    while (end < count) {
        std::size_t size = character_size(text + end, count - end, encoding);
        int columns = character_columns(text + end, size);
        // A two-column character with one column left is not cut but left out. Characters of no
        // width still join a full window, since they add nothing to `used`.
        if (used + columns > width)
            break;
        used += columns;
        end += size;
    }
    return end;
}

LineView view_line(const char* text, std::size_t count, std::size_t cursor,
                   std::size_t earlier_first, int columns, LineEncoding encoding)
{
    int width = columns > 1 ? columns - 1 : 1;  // the last column stays empty
    // The view may not start after the cursor: when the cursor has moved left of the earlier view,
    // the view starts at the cursor.
    std::size_t first = earlier_first <= cursor ? earlier_first : cursor;
    // The character under the cursor is shown whole; at the end the cursor
    // stands in the empty last column.
    std::size_t under = character_size(text + cursor, count - cursor, encoding);
    int under_columns = under > 0 ? character_columns(text + cursor, under) : 0;
    // All of it from the start when it fits: a widened window shows it whole.
    if (columns_between(text, 0, cursor, encoding) + under_columns <= width)
        first = 0;
    // Then forward, a character at a time, until the cursor's fits.
    int before_cursor = columns_between(text, first, cursor, encoding);
    // With 11 columns the width is 10. For one-column characters, the cursor at byte 15 and an
    // earlier start of 0, 15 + 1 is too wide, so `first` advances to 6, where 9 + 1 fits and the
    // cursor stands in column 9.
    while (first < cursor && before_cursor + under_columns > width) {
        std::size_t size = character_size(text + first, count - first, encoding);
        before_cursor -= character_columns(text + first, size);
        first += size;
    }
    LineView view{};
    view.first = first;
    view.last = shown_end(text, count, first, width, encoding);
    view.cursor_column = before_cursor;
    return view;
}

// True when the character of `size` bytes at `bytes` is a blank.
static bool is_answer_blank(const char* bytes, std::size_t size, LineEncoding encoding)
{
    // A single byte is compared with the ASCII blanks only; the full-width blank is looked for at
    // its encoding's own length, so its bytes are never matched across two characters.
    if (size == 1)
        return bytes[0] == ' ' || bytes[0] == '\t';
    if (encoding == LineEncoding::shift_jis)
        return size == 2 && std::memcmp(bytes, "\x81\x40", 2) == 0;
    return size == 3 && std::memcmp(bytes, "\xE3\x80\x80", 3) == 0;
}

std::size_t trim_answer_blanks(const char* text, std::size_t count, LineEncoding encoding,
                               std::size_t& first)
{
    first = 0;
    bool leading = true;
    std::size_t end = 0;  // after the last character that is no blank
    for (std::size_t at = 0; at < count;) {
        std::size_t size = character_size(text + at, count - at, encoding);
        bool blank = is_answer_blank(text + at, size, encoding);
        // `first` follows the leading blanks only; blanks between words move neither `first` nor
        // `end`.
        if (leading && blank)
            first = at + size;
        if (!blank) {
            leading = false;
            end = at + size;
        }
        at += size;
    }
    // For " a b " first is 1 and end is 4, giving 3 bytes. For nothing but blanks first reaches
    // `count` while end stays 0, and the test keeps the unsigned difference from wrapping.
    return end > first ? end - first : 0;
}
