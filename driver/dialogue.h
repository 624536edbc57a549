// The four questions of a run and the checks on their answers.
//
// Piped or redirected answers are words separated by white space (blank,
// tab, CR, LF, VT, FF), each prompt shown before its answer is read: the
// data file name is kept whole; of the UT answer only the first byte counts
// (y means yes); the two axis answers are decimal integers with an optional
// sign, rows from min_rows to max_rows and columns from min_columns to
// max_columns.  The first answer missing or refused ends the dialogue.
//
// Answers typed by a person at a console or a terminal are a line each,
// without the blanks around them (full-width ones too); an empty line, or
// a wrong answer after its message, asks the same question again until
// the answers end.  The data file is opened as soon as it is named; a name
// in double quotes is taken without them (it may then hold blanks), and
// where names follow the shell's quoting also one in single quotes or with
// backslash escapes, and ~/ is the home folder, each read a character at a
// time in the terminal's encoding (driver/typed_text.h).  The UT answer is
// yes for y or Y and no for n or N, and anything that starts with one of
// them or with 「はい」 or 「いいえ」; it and the axis answers take the
// full-width forms of an IME as ASCII, in UTF-8 and in Shift_JIS.
// The prompts and slip messages go to the person's terminal; when that is
// not standard output, standard output gets what piped answers give it.
#pragma once

#include <cstddef>
#include <cstdio>

#include "common/output_stream.h"
#include "common/run_settings.h"

// How the dialogue ended: `failure` is null when all four answers were read
// and accepted, else the message that ends the run; `data` is the data
// file when the dialogue opened it (typed answers, which try the name at
// once), else null for the run to open.
struct Dialogue {
    const char* failure;
    std::FILE* data;
};

// Typed answers are asked on `shown`, the person's terminal, which may be
// `console` itself (see typed_dialogue_stream()).
Dialogue ask_settings(std::FILE* answers, OutputStream& console, OutputStream& shown,
                      RunSettings& settings);
