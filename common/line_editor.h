// The one-line editor of typed answers, without the terminal: the line as
// bytes in the terminal's encoding (UTF-8 or Shift_JIS), the keys read from
// the terminal's bytes, the edits they make, whole characters at a time, and
// the part of the line shown in a window of a given width, scrolled sideways
// so that the cursor is always in it.  Widths come from the locale's
// wcwidth(), in the locale the calling thread uses (uselocale()).
// posix_line_editor.cpp reads the keys from a terminal and draws the line.
#pragma once

#include <cstddef>

enum class LineEncoding { utf8, shift_jis };

// The longest line kept is one byte less: a longer one is refused as typed.
constexpr std::size_t edited_line_size = 8192;

struct EditedLine {
    char bytes[edited_line_size];
    std::size_t length = 0;
    std::size_t cursor = 0;  // a byte offset at the start of a character, or `length`
    LineEncoding encoding = LineEncoding::utf8;
};

// The bytes of the character at the start of `bytes` (`count` of them):
// its lead byte's length when its other bytes follow as the encoding wants,
// else 1 (a byte that is no character's start stands for itself).  A
// Shift_JIS trail byte 0x5C or 0x7E is part of its character.  Zero when
// `count` is 0.
std::size_t character_size(const char* bytes, std::size_t count, LineEncoding encoding);

// True when `count` bytes are the start of a character whose other bytes
// have not come yet (a lead byte at the end).
bool character_incomplete(const char* bytes, std::size_t count, LineEncoding encoding);

// The start of the character before byte `at` of `bytes`, which starts a
// character.  Shift_JIS trail bytes look like lead bytes, so the line is
// walked from its start.
std::size_t previous_character(const char* bytes, std::size_t at, LineEncoding encoding);

// The columns a character takes on the terminal, as shown: a printable one
// its wcwidth() (2 for a full-width one), a tab 1 (shown as a blank), a
// control byte 2 (shown as ^X), anything else 1 (shown as ?).
int character_columns(const char* bytes, std::size_t size);

// What is written for that character: itself, or its stand-in in `shown`.
// The count of bytes written there (at most 4, or `size`).
std::size_t character_shown(const char* bytes, std::size_t size, char* shown);

// The keys, as the terminal sends them.
enum class KeyKind {
    incomplete,  // more bytes are needed to tell
    insert,      // the bytes are a character to put in the line
    left,
    right,
    home,
    end,
    backspace,
    delete_forward,
    clear,     // Ctrl-U
    quote,     // Ctrl-V: the next byte goes in the line as it is
    previous,  // Up
    next,      // Down
    enter,
    end_of_answers,  // Ctrl-D
    ignored,         // an escape sequence or a control byte that does nothing
};

struct Key {
    KeyKind kind;
    std::size_t size;  // the bytes the key took
};

// The key at the start of `count` bytes read from the terminal: Left,
// Right, Up and Down as ESC [ A to D or ESC O A to D, Home as ESC [ H,
// ESC O H, ESC [ 1 ~ or ESC [ 7 ~, End as ESC [ F, ESC O F, ESC [ 4 ~ or
// ESC [ 8 ~, Delete as ESC [ 3 ~, Backspace as DEL or Ctrl-H, Enter as CR
// or LF, a tab and every other character as itself.  Bytes, not characters,
// are matched, so that a Shift_JIS terminal's keys are the same.
Key decode_key(const char* bytes, std::size_t count, LineEncoding encoding);

// What a key did to the line.
enum class EditResult { edited, refused, recall_previous, recall_next, accepted, ended };

// Applies `key`, whose bytes are at `bytes`, to `line`: an insert that
// does not fit is refused; Ctrl-D ends the answers only on an empty line.
EditResult apply_key(EditedLine& line, const Key& key, const char* bytes);

// Puts `count` bytes in the line at the cursor and moves it past them;
// false, with the line as it was, when they do not fit.
bool insert_bytes(EditedLine& line, const char* bytes, std::size_t count);

// Replaces the line with `count` bytes, the cursor at its end; false and an
// empty line when they do not fit.
bool set_line(EditedLine& line, const char* bytes, std::size_t count);

// The shown part of `text` (a prompt and the line after it, `count` bytes)
// in a window of `columns` columns, the last of which stays empty so that
// the terminal never wraps: from byte `first` (a character's start) to
// byte `last`, the cursor at byte `cursor` in column `cursor_column`.
struct LineView {
    std::size_t first;
    std::size_t last;
    int cursor_column;
};

// The view that shows byte `cursor` of `text`, scrolled as little as it
// can from the view that started at `earlier_first`: all of the text when
// it fits from its start.
LineView view_line(const char* text, std::size_t count, std::size_t cursor,
                   std::size_t earlier_first, int columns, LineEncoding encoding);

// The bytes of `text` without the blanks around them: ASCII blanks and
// tabs, and the full-width blank (U+3000 in UTF-8, 81 40 in Shift_JIS),
// whole characters only.  Their start in `first`, their count returned.
std::size_t trim_answer_blanks(const char* text, std::size_t count, LineEncoding encoding,
                               std::size_t& first);
