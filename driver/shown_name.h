// A name the user gave, as a message shows it: never obeyed by a terminal.
//
// The name is first put in the stream's encoding (text_for_stream()); then
// each control byte (below 0x20, and 0x7F) is written as an octal escape
// such as \033, and on a terminal or console each byte that is not valid
// text in its encoding (UTF-8, or Shift_JIS) as a hexadecimal one such as
// \x82, so that the user sees what the tool really got.  Pipes and files
// get every other byte as it is.  A name whose shown form would pass 16 KiB
// (4096 bytes, each escaped) is cut short with "...".  Plot file contents
// never pass here.
#pragma once

#include <cstddef>
#include <cstdio>

#include "common/platform.h"
#include "common/text_encoding.h"

// What a stream shows as text: every byte (a pipe, a file), or only valid
// UTF-8 or Shift_JIS (a terminal or console in that encoding).
enum class ShownText { bytes, utf8, shift_jis };

// The room escape_name() needs for any name: the longest shown form, the
// mark of a cut and the ending NUL.
constexpr std::size_t longest_shown_name = 4096;
constexpr std::size_t shown_name_size = 4 * longest_shown_name + sizeof "...";

// `length` bytes of `text` as a stream showing `kind` shows them, into
// `shown` (shown_name_size bytes), NUL-terminated; returns `shown`.
const char* escape_name(const char* text, std::size_t length, ShownText kind, char* shown);

// `name` as `stream` shows it.  The result lasts until the next call.
const char* shown_name(const char* name, NameEncoding encoding, std::FILE* stream);

// Words quoted from a data file in `encoding`, as `stream` shows them: each
// run of valid characters put in the stream's encoding
// (text_in_encoding_for_stream()), a byte that is no text in `encoding` left
// as it is, then all escaped as a name is.  The result lasts until the next
// call.
const char* shown_words(const char* words, TextEncoding encoding, std::FILE* stream);
