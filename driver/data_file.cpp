/*
 * Takes the data file from its name to an open stream: the name is stored with its length, opening
 * yields a stream or a problem, and that problem can then be written to the console. Opening,
 * closing and labelling all consult the settings' standard-input flag, so it must stay the same
 * from open to close.
 */
#include "driver/data_file.h"

#include <cstring>

#include "common/platform.h"
#include "driver/shown_name.h"

const char data_file_name_too_long[] = "data file name is too long.\n";
static const char cannot_open_input[] = "Cannot open input file. 0\n";
static const char data_is_plot_file[] = "data file is the plot file ";

bool keep_data_file_name(RunSettings& settings, const char* name, std::size_t length)
{
    // Kept even when the name does not fit, so that data_file_name_fits() can still tell a name
    // that is too long from an empty one.
    settings.data_file_name_length = length;
    if (!data_file_name_fits(settings)) {
        settings.data_file_name[0] = '\0';
        return false;
    }
    std::memcpy(settings.data_file_name, name, length);
    settings.data_file_name[length] = '\0';
    return true;
}

bool data_file_name_fits(const RunSettings& settings)
{
    // Strictly less, as the closing NUL needs a byte too.
    return settings.data_file_name_length < data_file_name_size;
}

DataFile open_data_file(const RunSettings& settings, std::FILE* input)
{
    std::FILE* data = input;
    if (settings.data_from_standard_input) {
        use_binary_mode(input);
    } else {
        // The open call sees the name only up to its first NUL: "a\0b" has length 3 but strlen()
        // 1, and would open "a".
        if (std::strlen(settings.data_file_name) != settings.data_file_name_length)
            return DataFile{nullptr, DataFileProblem::cannot_open, "the name holds a NUL byte"};
        data = open_for_reading(settings.data_file_name, settings.names);
        if (data == nullptr)
            return DataFile{nullptr, DataFileProblem::cannot_open,
                            system_error_text(last_system_error())};
    }
    // Standard input is checked too, since it may be redirected from the plot file;
    // close_data_file() then leaves it open.
    if (stream_is_file_at(data, settings.plot_file_name, settings.names)) {
        close_data_file(settings, data);
        return DataFile{nullptr, DataFileProblem::is_plot_file, nullptr};
    }
    // setvbuf() has to come before the first read.
    std::setvbuf(data, nullptr, _IONBF, 0);  // the reader reads in blocks of its own
    return DataFile{data, DataFileProblem::none, nullptr};
}

int close_data_file(const RunSettings& settings, std::FILE* data)
{
    // Standard input stays open and counts as success; otherwise the result is that of fclose().
    return settings.data_from_standard_input ? 0 : std::fclose(data);
}

const char* data_file_label(const RunSettings& settings)
{
    return settings.data_from_standard_input ? "standard input" : settings.data_file_name;
}

void say_data_file_problem(OutputStream& console, const RunSettings& settings, const DataFile& file,
                           bool typed)
{
    if (file.problem == DataFileProblem::is_plot_file) {
        output_text(console, data_is_plot_file);
        output_text(console, shown_name(settings.plot_file_name, settings.names, console.stream));
        output_text(console, ".\n");
    } else if (!typed) {
        // A name that was not typed gets this fixed line, without name or reason.
        output_text(console, cannot_open_input);
    } else {
        output_text(console, "Cannot open input file ");
        output_text(console, shown_name(settings.data_file_name, settings.names, console.stream));
        output_text(console, ": ");
        output_text(console, text_for_stream(file.reason, NameEncoding::utf8, console.stream));
        output_text(console, ".\n");
        const char* folder = current_folder();
        // The folder matters only to a relative name, and is left out when it cannot be had.
        if (folder != nullptr && name_is_relative(settings.data_file_name)) {
            output_text(console, "(looked in ");
            output_text(console, shown_name(folder, settings.names, console.stream));
            output_text(console, ")\n");
        }
    }
}
