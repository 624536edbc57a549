// The tool's notes on the error stream, and their one writer.  Each is a
// line of its own, written and flushed whole:
//
//     nightplot: [NAME: ]WORDS
//
// NAME is a name the user gave (a file, a word of the command line, bytes
// quoted from a data file), shown escaped as shown_name() says, so that no
// note is obeyed by a terminal; WORDS are the tool's own, the system's
// reason in the stream's encoding, or a log's words put in the stream's
// encoding from the log's and escaped as a name is (shown_words()).  A note is built in order: note_begin(),
// then its parts, then note_end().
#pragma once

#include "common/output_stream.h"
#include "common/platform.h"

void note_begin(OutputStream& errors);
void note_name(OutputStream& errors, const char* name, NameEncoding encoding);
void note_words(OutputStream& errors, const char* words);
// Words that quote a data file's own, in its encoding: shown_words().
void note_log_words(OutputStream& errors, const char* words, TextEncoding encoding);
void note_reason(OutputStream& errors, const char* reason);  // the system's words, in UTF-8
void note_count(OutputStream& errors, long long count);
void note_end(OutputStream& errors);

// A whole note of a name and words: "nightplot: NAME: WORDS", without
// "NAME: " when `name` is null, and without the line breaks that open or
// close WORDS (a message of the console said again).
void note(OutputStream& errors, const char* name, NameEncoding encoding, const char* words);

// A failure on a file: "nightplot: NAME: REASON", the system's reason.
void note_failure(OutputStream& errors, const char* name, NameEncoding encoding,
                  const char* reason);
