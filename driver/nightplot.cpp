#include "driver/nightplot.h"

#include <cstring>

#include "common/output_stream.h"
#include "common/platform.h"
#include "common/run_settings.h"
#include "driver/command_line.h"
#include "driver/data_file.h"
#include "driver/dialogue.h"
#include "driver/notes.h"
#include "driver/records.h"
#include "driver/shown_name.h"
#include "input/observation_table.h"
#include "plot/night_loop.h"
#include "plot/plot_grid.h"
#include "plot/plot_picture.h"
#include "plot/render.h"  // plot_block_size
#include "plot/season.h"

static const char cannot_read_input[] = "Cannot read input file.\n";
static const char over_record_limit[] = "Too many records: at most 4999 can be read.\n";
static const char cannot_open_output[] = "Cannot open output file ";
static const char close_error[] = "file close error. -1\n";
static_assert(observation_max_records == 4999, "the message names the limit");

// Output buffers: the console's smaller, since writing to it costs little
// per call; the plot file's larger, since each write to a file on disk has a
// cost of its own.  Each takes a whole plot block at once; larger ones would
// save some system time but cost more memory than the tool may take.
constexpr std::size_t console_buffer_size = 1 << 15;
constexpr std::size_t plot_buffer_size = 1 << 16;
constexpr std::size_t error_buffer_size = 1 << 10;
constexpr std::size_t terminal_buffer_size = 1 << 10;
static_assert(console_buffer_size >= plot_block_size && plot_buffer_size >= plot_block_size);

// Everything a run works with, allocated once.
struct RunState {
    RunSettings settings;
    ObservationTable table;
    LogProblems problems;                 // a log's lines that are not observations
    double julian[observation_capacity];  // a season's records' Julian Dates
    SkippedRecords skipped;               // a season's records without a real date
    PlotPicture picture;                  // the plot being rendered
    PlotGrid grid;                        // the picture painted as text
    RenderedPlot rendered;                // the last plot's blocks, patched for the next
    OutputStream console;
    OutputStream plot_file;
    OutputStream errors;
    OutputStream terminal;  // the typed dialogue's, when standard output is elsewhere
    Replacement plot;
    char console_buffer[console_buffer_size];
    char plot_buffer[plot_buffer_size];
    char error_buffer[error_buffer_size];
    char terminal_buffer[terminal_buffer_size];
};

static RunState state;

// Ends the run with status 1 and its message last on the console.
static int fail(OutputStream& console, const char* message)
{
    output_text(console, message);
    output_flush(console);
    return 1;
}

// Ends the run with status 1: the message last on the console, and again on
// the error stream, after the name of the file it is about when there is one.
static int fail_reporting(OutputStream& console, OutputStream& errors, const char* message,
                          const char* name = nullptr, NameEncoding encoding = NameEncoding::system)
{
    fail(console, message);
    note(errors, name, encoding, message);
    return 1;
}

// Ends the run with status 1 and a message that names a file: the text,
// the name and a full stop.
static int fail_naming(OutputStream& console, const char* message, const char* name)
{
    output_text(console, message);
    output_text(console, name);
    return fail(console, ".\n");
}

// Ends the run with status 1 after a failure on the file `name`: the
// console's message, then the reason on the error stream.
static int fail_on_file(OutputStream& console, const char* message, OutputStream& errors,
                        const RunSettings& settings, const char* name, const char* reason)
{
    fail(console, message);
    note_failure(errors, name, settings.names, reason);
    return 1;
}

// The temporary file's name as the user would type it: the plot file's
// folder, as given, and the name in it.
static const char* temporary_file_path(const Replacement& plot)
{
    static char path[data_file_name_size + temporary_name_size];
    if (plot.folder_length >= data_file_name_size)
        return plot.temporary;
    std::memcpy(path, plot.name, plot.folder_length);
    std::strcpy(path + plot.folder_length, plot.temporary);
    return path;
}

// The note for a plot file that could not be written: the file, what
// failed and why, and where the new plots are.
static void report_plot_file_error(OutputStream& errors, const Replacement& plot)
{
    bool named = plot.temporary[0] != '\0';
    note_begin(errors);
    note_name(errors, plot.name, plot.encoding);
    note_words(errors, ": ");
    if (plot.failed == ReplaceStep::rename) {
        note_words(errors, "renaming ");
        if (named)
            note_name(errors, temporary_file_path(plot), plot.encoding);
        else
            note_words(errors, "the new plots");
        note_words(errors, " over it failed: ");
    } else if (plot.failed == ReplaceStep::copy) {
        note_words(errors, "writing the new plots over it failed: ");
    }
    if (plot.failed != ReplaceStep::none)
        note_reason(errors, system_error_text(plot.error));
    if (plot.failed == ReplaceStep::copy && named) {
        note_words(errors, "; they are complete in ");
        note_name(errors, temporary_file_path(plot), plot.encoding);
    } else if (plot.failed == ReplaceStep::copy) {
        note_words(errors, "; it may hold only a part of them");
    } else if (plot.failed == ReplaceStep::write && error_means_no_room(plot.error) &&
               plot.way == ReplaceWay::copy) {
        note_words(errors, " (no room for the new plots; the earlier ones are kept)");
    } else if (plot.failed == ReplaceStep::write && plot.earlier_had_plots &&
               error_means_no_room(plot.error)) {
        note_words(errors, " (the new plots did not fit beside the earlier ones)");
    }
    if (plot.temporary_left) {
        if (plot.failed != ReplaceStep::none)
            note_words(errors, "; ");
        note_words(errors, "the temporary file ");
        note_name(errors, temporary_file_path(plot), plot.encoding);
        note_words(errors, " could not be removed");
    }
    note_end(errors);
}

// Ends the run with status 1 after a data file that did not open: the
// console's message, then the file and the reason on the error stream.
static int fail_on_data_file(OutputStream& console, OutputStream& errors,
                             const RunSettings& settings, const DataFile& opened)
{
    say_data_file_problem(console, settings, opened, false);
    output_flush(console);
    if (opened.problem == DataFileProblem::is_plot_file)
        note(errors, settings.plot_file_name, settings.names, "the data file is the plot file");
    else
        note_failure(errors, settings.data_file_name, settings.names, opened.reason);
    return 1;
}

static const char* read_failure(ReadStatus status)
{
    switch (status) {
    case ReadStatus::too_many_records:
        return over_record_limit;
    case ReadStatus::read_error:
        return cannot_read_input;
    case ReadStatus::complete:
        break;
    }
    return nullptr;
}

// The command line's help or version: written, and status 0 unless the
// console failed.
static int answer(OutputStream& console, const char* text)
{
    output_text(console, text);
    return output_flush(console) ? 0 : 1;
}

// Ends the run with status 1 before anything is written: the console is the
// plot file itself, so the refusal goes to the error stream.
static int refuse_console_as_plot_file(OutputStream& errors, const RunSettings& settings)
{
    note_begin(errors);
    note_words(errors, "standard output is the plot file ");
    note_name(errors, settings.plot_file_name, settings.names);
    note_words(errors, ".");
    note_end(errors);
    return 1;
}

// Ends the run with status 2 after a usage error, written on the error
// stream: "nightplot: PROBLEM 'WORD'" and "Try 'nightplot --help'." on two
// lines, the word as the user gave it, escaped.
static int usage_failure(OutputStream& errors, const UsageError& error)
{
    note_begin(errors);
    note_words(errors, error.problem);
    if (error.word != nullptr) {
        note_words(errors, " '");
        note_name(errors, error.word, NameEncoding::utf8);
        note_words(errors, "'");
    }
    note_words(errors, "\nTry 'nightplot --help'.");
    note_end(errors);
    return 2;
}

// Where typed answers are asked: the console, or the person's terminal
// when standard output goes to a pipe or a file.
static OutputStream& typed_dialogue(std::FILE* input, OutputStream& console)
{
    if (!answers_are_typed(input))
        return console;
    std::FILE* shown = typed_dialogue_stream(console.stream);
    if (shown == console.stream)
        return console;
    output_start(state.terminal, shown, state.terminal_buffer, sizeof state.terminal_buffer);
    return state.terminal;
}

int run_nightplot(int argc, char** argv, std::FILE* input, std::FILE* console_stream,
                  std::FILE* error_stream)
{
    OutputStream& console = state.console;
    OutputStream& errors = state.errors;
    RunSettings& settings = state.settings;
    output_start(console, console_stream, state.console_buffer, sizeof state.console_buffer);
    output_start(errors, error_stream, state.error_buffer, sizeof state.error_buffer);

    // 0. The command line: settings of its own, help, version, or the questions.
    CommandAction action = CommandAction::ask;
    if (const UsageError* wrong = parse_command_line(argc, argv, settings, action))
        return usage_failure(errors, *wrong);
    if (action == CommandAction::help)
        return answer(console, usage_text);
    if (action == CommandAction::version)
        return answer(console, version_text);
    // Console output into the plot file would make two writers of one file.
    if (stream_is_file_at(console_stream, settings.plot_file_name, settings.names))
        return refuse_console_as_plot_file(errors, settings);

    // 1-4. The four questions, when the command line gave no data file.  At a
    // console the dialogue opens the data file itself, as soon as it is named.
    // Typed answers that end have their message on the person's terminal
    // already: standard error says it again only when it is elsewhere.
    Dialogue dialogue{nullptr, nullptr};
    bool errors_on_shown_terminal = false;
    if (action == CommandAction::ask) {
        OutputStream& shown = typed_dialogue(input, console);
        dialogue = ask_settings(input, console, shown, settings);
        errors_on_shown_terminal = answers_are_typed(input) &&
                                   same_terminal(shown.stream, error_stream);
    }
    if (dialogue.failure != nullptr && errors_on_shown_terminal)
        return fail(console, dialogue.failure);
    if (dialogue.failure != nullptr)
        return fail_reporting(console, errors, dialogue.failure);

    // 5. The data file.
    std::FILE* data = dialogue.data;
    if (data == nullptr) {
        if (!data_file_name_fits(settings))
            return fail_reporting(console, errors, data_file_name_too_long);
        DataFile opened = open_data_file(settings, input);
        if (opened.problem != DataFileProblem::none)
            return fail_on_data_file(console, errors, settings, opened);
        data = opened.stream;
    }

    // 6. Every record into the table, echoed.
    ReadResult read = read_records(data, settings, state.table, state.problems, console,
                                   state.errors);
    if (const char* failure = read_failure(read.status)) {
        close_data_file(settings, data);
        if (read.status == ReadStatus::read_error)
            return fail_on_file(console, failure, errors, settings, data_file_label(settings),
                                system_error_text(read.error));
        return fail_reporting(console, errors, failure, data_file_label(settings), settings.names);
    }

    // A season plots only the records that have a date.
    int count = read.count;
    if (settings.season)
        count = keep_season_records(state.table, count, state.julian, state.skipped, settings,
                                    errors);

    // 7. The data file is closed before the plot file is created.
    if (close_data_file(settings, data) != 0)
        return fail_on_file(console, close_error, errors, settings, data_file_label(settings),
                            system_error_text(last_system_error()));

    // 8. The plot file, which replaces an earlier one whole once complete.
    Replacement& plot = state.plot;
    open_replacement(plot, settings.plot_file_name, settings.names);
    if (plot.stream == nullptr) {
        fail_naming(console, cannot_open_output,
                    shown_name(settings.plot_file_name, settings.names, console.stream));
        report_plot_file_error(errors, plot);
        return 1;
    }
    // Nothing to plot: the earlier plot file stays as it was.
    if (count == 0) {
        discard_replacement(plot);
        output_flush(console);
        say_no_records(errors, settings);
        return 1;
    }
    std::setvbuf(plot.stream, nullptr, _IONBF, 0);  // the OutputStream is the buffer
    output_start(state.plot_file, plot.stream, state.plot_buffer, sizeof state.plot_buffer);

    // 9. One plot per night, or the season's one.  A console that fails on
    // the way stops nothing: the plot file is still completed.
    PlotSettings plot_settings{settings.rows, settings.columns, settings.universal_time};
    if (settings.season)
        plot_season(state.table, count, state.julian, plot_settings, state.picture, state.grid,
                    state.rendered, console, state.plot_file);
    else
        plot_nights(state.table, count, plot_settings, state.picture, state.grid, state.rendered,
                    console, state.plot_file);

    // 10. The plot file in place of the earlier one, or a failed close.
    if (!output_flush(state.plot_file)) {
        discard_replacement(plot);
        plot.failed = ReplaceStep::write;
        plot.error = state.plot_file.error;
    }
    if (plot.failed != ReplaceStep::none || !commit_replacement(plot)) {
        fail(console, close_error);
        report_plot_file_error(errors, plot);
        return 1;
    }
    if (!output_flush(console)) {
        note_begin(errors);
        note_words(errors, "the console output failed: ");
        note_reason(errors, system_error_text(console.error));
        note_end(errors);
        return 1;
    }
    return 0;
}
