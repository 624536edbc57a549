#include "driver/data_file.h"

#include <cstring>

#include "common/platform.h"

DataFile open_data_file(const RunSettings& settings, std::FILE* input)
{
    std::FILE* data = input;
    if (settings.data_from_standard_input) {
        use_binary_mode(input);
    } else {
        if (std::strlen(settings.data_file_name) != settings.data_file_name_length)
            return DataFile{nullptr, DataFileProblem::cannot_open, "the name holds a NUL byte"};
        data = open_for_reading(settings.data_file_name, settings.names);
        if (data == nullptr)
            return DataFile{nullptr, DataFileProblem::cannot_open,
                            system_error_text(last_system_error())};
    }
    if (stream_is_file_at(data, settings.plot_file_name, settings.names)) {
        close_data_file(settings, data);
        return DataFile{nullptr, DataFileProblem::is_plot_file, nullptr};
    }
    std::setvbuf(data, nullptr, _IONBF, 0);  // the reader reads in blocks of its own
    return DataFile{data, DataFileProblem::none, nullptr};
}

int close_data_file(const RunSettings& settings, std::FILE* data)
{
    return settings.data_from_standard_input ? 0 : std::fclose(data);
}

const char* data_file_label(const RunSettings& settings)
{
    return settings.data_from_standard_input ? "standard input" : settings.data_file_name;
}
