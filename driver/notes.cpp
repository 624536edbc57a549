/*
 * Builds a note piece by piece on an OutputStream and flushes it once, when note_end() closes the
 * line. Names, log words and system reasons each pass through a conversion that depends on the
 * stream they go to, while the tool's own words go out unchanged. note() and note_failure() run
 * the same pieces in order for the common shapes.
 */
#include "driver/notes.h"

#include <charconv>
#include <cstring>

#include "driver/shown_name.h"

void note_begin(OutputStream& errors)
{
    output_text(errors, "nightplot: ");
}

void note_name(OutputStream& errors, const char* name, NameEncoding encoding)
{
    output_text(errors, shown_name(name, encoding, errors.stream));
}

void note_words(OutputStream& errors, const char* words)
{
    output_text(errors, words);
}

void note_log_words(OutputStream& errors, const char* words, TextEncoding encoding)
{
    output_text(errors, shown_words(words, encoding, errors.stream));
}

void note_reason(OutputStream& errors, const char* reason)
{
    output_text(errors, text_for_stream(reason, NameEncoding::utf8, errors.stream));
}

void note_count(OutputStream& errors, long long count)
{
    // The longest long long, -9223372036854775808, takes 20 characters, so the conversion cannot
    // run out of room. to_chars() writes no NUL, hence the output by length.
    char number[24];
    char* end = std::to_chars(number, number + sizeof number, count).ptr;
    output_bytes(errors, number, static_cast<std::size_t>(end - number));
}

void note_end(OutputStream& errors)
{
    output_text(errors, "\n");
    output_flush(errors);
}

void note(OutputStream& errors, const char* name, NameEncoding encoding, const char* words)
{
    note_begin(errors);
    if (name != nullptr) {
        note_name(errors, name, encoding);
        output_text(errors, ": ");
    }
    // Only the outer breaks go: "\nno data\n" becomes "no data", and words made of nothing but
    // breaks become an empty text.
    while (*words == '\n')
        ++words;
    std::size_t length = std::strlen(words);
    while (length > 0 && words[length - 1] == '\n')
        --length;
    output_bytes(errors, words, length);
    note_end(errors);
}

void note_failure(OutputStream& errors, const char* name, NameEncoding encoding, const char* reason)
{
    note_begin(errors);
    note_name(errors, name, encoding);
    output_text(errors, ": ");
    note_reason(errors, reason);
    note_end(errors);
}
