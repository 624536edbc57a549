// The readers' tests: a data file's bytes written to a scratch file and
// read through one of the two readings, with the echo kept.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "common/output_stream.h"
#include "input/log_reader.h"
#include "input/observation_table.h"
#include "input/record_reader.h"
#include "input/record_selection.h"

struct Reading {
    ReadResult result;
    std::string echo;
};

// A new file name for each use.  Not tmpfile(): on Windows it makes its files
// in the root folder, where tests running side by side collide.
inline std::filesystem::path scratch_path(const char* role)
{
    static int serial = 0;
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    return std::filesystem::temp_directory_path() / ("nightplot-test-" + std::to_string(stamp) +
                                                     "-" + std::to_string(++serial) + "-" + role);
}

// The bytes read into `table` as a log (its lines that are not
// observations into `problems`) or in the four-word reading.
inline Reading read_into(ObservationTable& table, const std::string& bytes, bool log,
                         const RecordSelection& selection, LogProblems& problems)
{
    static OutputStream console;
    static char console_buffer[1 << 12];
    std::filesystem::path data_path = scratch_path("data");
    std::filesystem::path echo_path = scratch_path("echo");
    std::FILE* data = std::fopen(data_path.string().c_str(), "w+b");
    std::FILE* echo = std::fopen(echo_path.string().c_str(), "w+b");
    Reading reading{};
    if (data == nullptr || echo == nullptr) {
        ADD_FAILURE() << "cannot create " << data_path << " or " << echo_path;
        return reading;
    }
    std::fwrite(bytes.data(), 1, bytes.size(), data);
    std::rewind(data);
    output_start(console, echo, console_buffer, sizeof console_buffer);
    reading.result = log ? read_log(data, table, console, selection, problems)
                         : read_observations(data, table, console, selection);
    output_flush(console);
    std::rewind(echo);
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, echo)) > 0;)
        reading.echo.append(buffer, got);
    std::fclose(data);
    std::fclose(echo);
    std::filesystem::remove(data_path);
    std::filesystem::remove(echo_path);
    return reading;
}
