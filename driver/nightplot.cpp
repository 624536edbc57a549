#include "driver/nightplot.h"

#include <cstring>

#include "common/output_stream.h"
#include "common/platform.h"
#include "common/run_settings.h"
#include "driver/dialogue.h"
#include "input/observation_table.h"
#include "plot/night_loop.h"
#include "plot/plot_grid.h"
#include "plot/render.h"

static const char plot_file_name[] = "lc.txt";

static const char cannot_open_input[] = "Cannot open input file. 0\n";
static const char cannot_read_input[] = "Cannot read input file.\n";
static const char over_record_limit[] = "Too many records: at most 4999 can be read.\n";
static const char cannot_open_output[] = "Cannot open output file ";
static const char data_is_plot_file[] = "data file is the plot file ";
static const char close_error[] = "file close error. -1\n";
static_assert(observation_max_records == 4999, "the message names the limit");

// Output buffers: the console's small, since writing to it costs little per
// call; the plot file's large, since each write to a file on disk has a
// cost of its own.  Each takes a whole plot block at once.
constexpr std::size_t console_buffer_size = 1 << 14;
constexpr std::size_t plot_buffer_size = 1 << 16;
static_assert(console_buffer_size >= plot_block_room && plot_buffer_size >= plot_block_room);

// Everything a run works with, allocated once.
struct RunState {
    RunSettings settings;
    ObservationTable table;
    PlotGrid grid;
    PlotRows rows;
    OutputStream console;
    OutputStream plot_file;
    char console_buffer[console_buffer_size];
    char plot_buffer[plot_buffer_size];
};

static RunState state;

// Ends the run with status 1 and its message last on the console.
static int fail(OutputStream& console, const char* message)
{
    output_text(console, message);
    output_flush(console);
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

// The data file, or null when it cannot be opened as a file.  A name with a
// NUL byte in it names no file at all.
static std::FILE* open_data_file(const RunSettings& settings)
{
    if (std::strlen(settings.data_file_name) != settings.data_file_name_length)
        return nullptr;
    std::FILE* data = std::fopen(settings.data_file_name, "rb");
    if (data != nullptr && stream_is_directory(data)) {
        std::fclose(data);
        return nullptr;
    }
    if (data != nullptr)
        std::setvbuf(data, nullptr, _IONBF, 0);  // the reader reads in blocks of its own
    return data;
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

int run_nightplot(std::FILE* answers, std::FILE* console_stream)
{
    OutputStream& console = state.console;
    output_start(console, console_stream, state.console_buffer, sizeof state.console_buffer);

    // 1-4. The four questions.
    if (const char* failure = ask_settings(answers, console, state.settings))
        return fail(console, failure);

    // 5. The data file.
    std::FILE* data = open_data_file(state.settings);
    if (data == nullptr)
        return fail(console, cannot_open_input);
    // Plotting into the file being read would destroy the data.
    if (stream_is_file_at(data, plot_file_name)) {
        std::fclose(data);
        return fail_naming(console, data_is_plot_file, plot_file_name);
    }

    // 6. Every record into the table, echoed.
    ReadResult read = read_observations(data, state.table, console);
    if (const char* failure = read_failure(read.status)) {
        std::fclose(data);
        return fail(console, failure);
    }

    // 7. The data file is closed before the plot file is created.
    if (std::fclose(data) != 0)
        return fail(console, close_error);

    // 8. The plot file, replacing an earlier one.
    std::FILE* plot = std::fopen(plot_file_name, "wb");
    if (plot == nullptr)
        return fail_naming(console, cannot_open_output, plot_file_name);
    std::setvbuf(plot, nullptr, _IONBF, 0);  // the OutputStream is the buffer
    output_start(state.plot_file, plot, state.plot_buffer, sizeof state.plot_buffer);

    // 9. One plot per night.
    plot_nights(state.table, read.count, state.settings, state.grid, state.rows, console,
                state.plot_file);

    // 10. A write that failed on the way shows here, as a failed close.
    bool written = output_flush(state.plot_file);
    if (std::fclose(plot) != 0 || !written)
        return fail(console, close_error);
    return output_flush(console) ? 0 : 1;
}
