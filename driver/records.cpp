/*
 * Turns the run's settings into a selection, hands the data to one of two readers, and reports
 * what they passed over. Both readers fill the same table, and their ReadResult goes back to the
 * caller unchanged. For a season, keep_season_records() then works on the table that was filled,
 * so it has to follow read_records(). Every note opens through start_note() and is closed by
 * note_end(), and long lists of notes end in a single count of the rest.
 */
#include "driver/records.h"

#include <cstring>

#include "driver/data_file.h"
#include "driver/notes.h"
#include "input/log_reader.h"
#include "input/record_reader.h"
#include "plot/season.h"

static const char not_an_observation[] = "not an observation: ";
static const char more_lines[] = " more lines are not observations";
static const char one_more_line[] = " more line is not an observation";
static const char marked_values[] =
    " values hold marks such as '<' or ':', read as digits; --log reads an observing log";
static const char one_marked_value[] =
    " value holds marks such as '<' or ':', read as digits; --log reads an observing log";
static const char no_records[] = "no records";
static const char no_records_of[] = "no records of ";
static const char no_records_by[] = "no records by ";
static const char by[] = " by ";
static const char not_a_date[] = " is not a real date";
static const char more_records[] = " more records have no real date";
static const char one_more_record[] = " more record has no real date";

// A note's start: "nightplot: FILE:" and, when `line` is above 0, "LINE:",
// then a blank.
static void start_note(OutputStream& errors, const RunSettings& settings, long long line)
{
    note_begin(errors);
    note_name(errors, data_file_label(settings), settings.names);
    note_words(errors, ":");
    if (line > 0) {
        note_count(errors, line);
        note_words(errors, ":");
    }
    note_words(errors, " ");
}

// The reason quotes the log's own words: they are shown in the log's
// encoding, converted for the error stream.
static void say_problems(OutputStream& errors, const RunSettings& settings,
                         const LogProblems& problems)
{
    char reason[reason_text_size + 1];
    // problems.count covers all the bad lines, but `named` holds details for only the first of
    // them, so the loop stops at the smaller number. With room for ten and 13 bad lines, ten are
    // named and the note below counts 3 more.
    long long named = problems.count < log_problems_named ? problems.count : log_problems_named;
    for (long long i = 0; i < named; ++i) {
        const NamedProblem& problem = problems.named[i];
        start_note(errors, settings, problem.line);
        note_words(errors, not_an_observation);
        // The stored reason is copied by its length and ended here, because note_log_words() takes
        // a NUL-terminated string. `reason` has one byte beyond reason_text_size for that NUL, so
        // reason_length must not exceed reason_text_size.
        std::memcpy(reason, problem.reason, problem.reason_length);
        reason[problem.reason_length] = '\0';
        note_log_words(errors, reason, problems.encoding);
        note_end(errors);
    }
    if (problems.count > named) {
        start_note(errors, settings, 0);
        note_count(errors, problems.count - named);
        note_words(errors, problems.count - named == 1 ? one_more_line : more_lines);
        note_end(errors);
    }
}

ReadResult read_records(std::FILE* data, const RunSettings& settings, ObservationTable& table,
                        LogProblems& problems, OutputStream& console, OutputStream& errors)
{
    // Starts from the selection that takes every record and narrows it. A null star or observer
    // leaves that part as it was; a given one is passed as a pointer into the settings with its
    // length, so the settings' text must outlive the reading.
    RecordSelection selection = every_record;
    if (settings.star != nullptr) {
        selection.star = settings.star;
        selection.star_length = std::strlen(settings.star);
    }
    if (settings.observer != nullptr) {
        selection.observer = settings.observer;
        selection.observer_length = std::strlen(settings.observer);
    }
    selection.from_date = settings.from_date;
    selection.to_date = settings.to_date;
    ReadResult read;
    if (settings.observing_log) {
        read = read_log(data, table, console, selection, problems);
        say_problems(errors, settings, problems);
    } else {
        read = read_observations(data, table, console, selection);
        if (read.marked_values > 0) {
            start_note(errors, settings, 0);
            note_count(errors, read.marked_values);
            note_words(errors, read.marked_values == 1 ? one_marked_value : marked_values);
            note_end(errors);
        }
    }
    return read;
}

int keep_season_records(ObservationTable& table, int count, double* julian, SkippedRecords& skipped,
                        const RunSettings& settings, OutputStream& errors)
{
    // This call comes first because it fills `skipped`, which the notes below read. skipped.count
    // may be larger than the number of entries in `named`, so the loop is capped as in
    // say_problems(). The notes do not alter the result: the caller gets the count kept, which
    // replaces `count` for later work on the table.
    int kept = keep_dated_records(table, count, julian, skipped);
    int named = skipped.count < season_skips_named ? skipped.count : season_skips_named;
    for (int i = 0; i < named; ++i) {
        start_note(errors, settings, 0);
        note_words(errors, "record ");
        note_count(errors, skipped.named[i].position);
        note_words(errors, ": the time stamp '");
        note_name(errors, skipped.named[i].stamp, NameEncoding::system);
        note_words(errors, "'");
        note_words(errors, not_a_date);
        note_end(errors);
    }
    if (skipped.count > named) {
        start_note(errors, settings, 0);
        note_count(errors, skipped.count - named);
        note_words(errors, skipped.count - named == 1 ? one_more_record : more_records);
        note_end(errors);
    }
    return kept;
}

void say_no_records(OutputStream& errors, const RunSettings& settings)
{
    start_note(errors, settings, 0);
    if (settings.star == nullptr && settings.observer == nullptr) {
        note_words(errors, no_records);
    } else {
        if (settings.star != nullptr) {
            note_words(errors, no_records_of);
            note_name(errors, settings.star, NameEncoding::utf8);
        }
        if (settings.observer != nullptr) {
            // With a star already named, the observer continues the sentence, as in "no records of
            // X by Y"; alone, it needs the opening words too, as in "no records by Y".
            note_words(errors, settings.star != nullptr ? by : no_records_by);
            note_name(errors, settings.observer, NameEncoding::utf8);
        }
    }
    note_end(errors);
}
