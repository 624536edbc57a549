// Opening the data file, for the driver and for the dialogue at a console,
// which tries a name as soon as it is typed.
//
// The data file is the file named (or, for the command line's "-", standard
// input, switched to binary mode and never closed by the run).  It is
// refused when it cannot be opened (a name with a NUL byte names no file)
// and when it is the plot file itself, by any name: plotting into the file
// being read would destroy the data.
#pragma once

#include <cstdio>

#include "common/run_settings.h"

enum class DataFileProblem { none, cannot_open, is_plot_file };

struct DataFile {
    std::FILE* stream;  // open when there is no problem
    DataFileProblem problem;
    const char* reason;  // for cannot_open: why, in the system's words
};

DataFile open_data_file(const RunSettings& settings, std::FILE* input);

// fclose()'s result, or 0 for standard input, which stays open.
int close_data_file(const RunSettings& settings, std::FILE* data);

// The data file's name for a message: its name, or "standard input".
const char* data_file_label(const RunSettings& settings);
