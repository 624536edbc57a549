// The text of answers typed at a console or a terminal, read a character
// at a time in the terminal's encoding: UTF-8, or Shift_JIS, whose second
// byte of a character may be 0x5C, the backslash's code, or a letter's.
//
// An answer loses the blanks around it: blanks and tabs, and the
// ideographic space of an IME (U+3000, E3 80 80 in UTF-8, 81 40 in
// Shift_JIS).  A typed file name is then taken as the person meant it:
// without the double quotes around it; where names follow the shell's
// quoting, also without single quotes (each ' inside written '\''), each
// backslash giving the character after it, and ~/ at the start for the
// home folder.  A byte 0x5C that is a character's second byte is never a
// backslash; one that stands alone always is, whatever glibc's Shift_JIS
// calls it.  The UT and axis answers read the full-width forms of an IME
// (U+FF01 to U+FF5E) as the ASCII characters they stand for.  The
// functions work on `text` in place and return its new length; the text
// stays NUL-terminated.
#pragma once

#include <cstddef>

enum class TypedEncoding { utf8, shift_jis };

// How a typed name is read: whether it follows the shell's quoting, its
// encoding, and the home folder for ~/ (none when null).
struct NameRules {
    bool shell_quoting;
    TypedEncoding encoding;
    const char* home;
};

// The first `length` bytes of `text` without the blanks around them,
// moved to its start.
std::size_t trim_typed_blanks(char* text, std::size_t length, TypedEncoding encoding);

// A trimmed name of `length` bytes, in `text` of `size` bytes, as the
// person meant it; ~/ is expanded only when the result fits.
std::size_t unquote_typed_name(char* text, std::size_t length, std::size_t size,
                               const NameRules& rules);

// The full-width forms as ASCII and the ideographic space as a blank.
std::size_t fold_full_width(char* text, std::size_t length, TypedEncoding encoding);

// What a folded and trimmed UT answer says: yes for one that starts with
// y, Y or 「はい」, no for n, N or 「いいえ」.
enum class YesOrNo { yes, no, neither };
YesOrNo read_yes_or_no(const char* text, std::size_t length, TypedEncoding encoding);
