#include "driver/records.h"

#include <charconv>
#include <cstring>

#include "driver/data_file.h"
#include "driver/shown_name.h"
#include "input/log_reader.h"
#include "input/record_reader.h"
#include "plot/season.h"

static const char not_an_observation[] = "not an observation: ";
static const char more_lines[] = " more lines are not observations\n";
static const char one_more_line[] = " more line is not an observation\n";
static const char marked_values[] =
    " values hold marks such as '<' or ':', read as digits; --log reads an observing log\n";
static const char one_marked_value[] =
    " value holds marks such as '<' or ':', read as digits; --log reads an observing log\n";
static const char no_records[] = "no records\n";
static const char no_records_of[] = "no records of ";
static const char no_records_by[] = "no records by ";
static const char by[] = " by ";
static const char not_a_date[] = " is not a real date\n";
static const char more_records[] = " more records have no real date\n";
static const char one_more_record[] = " more record has no real date\n";

// A log's lines that are not observations, kept for their messages.
static LogProblems problems;

static void write_count(OutputStream& errors, long long count)
{
    char number[24];
    char* end = std::to_chars(number, number + sizeof number, count).ptr;
    output_bytes(errors, number, static_cast<std::size_t>(end - number));
}

// "nightplot: FILE:" and, when `line` is above 0, "LINE:", then a blank.
static void start_note(OutputStream& errors, const RunSettings& settings, long long line)
{
    output_text(errors, "nightplot: ");
    output_text(errors, shown_name(data_file_label(settings), settings.names, errors.stream));
    output_text(errors, ":");
    if (line > 0) {
        write_count(errors, line);
        output_text(errors, ":");
    }
    output_text(errors, " ");
}

// The reason quotes the log's own bytes: they are shown as a name is.
static void say_problems(OutputStream& errors, const RunSettings& settings)
{
    char reason[reason_text_size + 1];
    long long named = problems.count < log_problems_named ? problems.count : log_problems_named;
    for (long long i = 0; i < named; ++i) {
        const NamedProblem& problem = problems.named[i];
        start_note(errors, settings, problem.line);
        output_text(errors, not_an_observation);
        std::memcpy(reason, problem.reason, problem.reason_length);
        reason[problem.reason_length] = '\0';
        output_text(errors, shown_name(reason, NameEncoding::system, errors.stream));
        output_text(errors, "\n");
    }
    if (problems.count > named) {
        start_note(errors, settings, 0);
        write_count(errors, problems.count - named);
        output_text(errors, problems.count - named == 1 ? one_more_line : more_lines);
    }
}

ReadResult read_records(std::FILE* data, const RunSettings& settings, ObservationTable& table,
                        OutputStream& console, OutputStream& errors)
{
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
        say_problems(errors, settings);
    } else {
        read = read_observations(data, table, console, selection);
        if (read.marked_values > 0) {
            start_note(errors, settings, 0);
            write_count(errors, read.marked_values);
            output_text(errors, read.marked_values == 1 ? one_marked_value : marked_values);
        }
    }
    output_flush(errors);
    return read;
}

// Records without a real date, kept for their messages.
static SkippedRecords skipped;

int keep_season_records(ObservationTable& table, int count, double* julian,
                        const RunSettings& settings, OutputStream& errors)
{
    int kept = keep_dated_records(table, count, julian, skipped);
    int named = skipped.count < season_skips_named ? skipped.count : season_skips_named;
    for (int i = 0; i < named; ++i) {
        start_note(errors, settings, 0);
        output_text(errors, "record ");
        write_count(errors, skipped.named[i].position);
        output_text(errors, ": the time stamp '");
        output_text(errors,
                    shown_name(skipped.named[i].stamp, NameEncoding::system, errors.stream));
        output_text(errors, "'");
        output_text(errors, not_a_date);
    }
    if (skipped.count > named) {
        start_note(errors, settings, 0);
        write_count(errors, skipped.count - named);
        output_text(errors, skipped.count - named == 1 ? one_more_record : more_records);
    }
    output_flush(errors);
    return kept;
}

void say_no_records(OutputStream& errors, const RunSettings& settings)
{
    start_note(errors, settings, 0);
    if (settings.star == nullptr && settings.observer == nullptr) {
        output_text(errors, no_records);
    } else {
        if (settings.star != nullptr) {
            output_text(errors, no_records_of);
            output_text(errors, shown_name(settings.star, NameEncoding::utf8, errors.stream));
        }
        if (settings.observer != nullptr) {
            output_text(errors, settings.star != nullptr ? by : no_records_by);
            output_text(errors, shown_name(settings.observer, NameEncoding::utf8, errors.stream));
        }
        output_text(errors, "\n");
    }
    output_flush(errors);
}
