// Opening the data file, for the driver and for the dialogue at a console,
// which tries a name as soon as it is typed.
//
// The data file is the file named (or, for the command line's "-", standard
// input, switched to binary mode and never closed by the run).  It is
// refused when it cannot be opened (a name with a NUL byte names no file)
// and when it is the plot file itself, by any name: plotting into the file
// being read would destroy the data.
#pragma once

#include <cstddef>
#include <cstdio>

#include "common/output_stream.h"
#include "common/run_settings.h"

// Keeps `name` (of `length` bytes) as the data file's name when the
// settings hold it; a longer name keeps only its length, and is false.
bool keep_data_file_name(RunSettings& settings, const char* name, std::size_t length);

// True when the settings hold the whole of the data file's name.
bool data_file_name_fits(const RunSettings& settings);

// The message for a data file name longer than the settings hold.
extern const char data_file_name_too_long[];

enum class DataFileProblem { none, cannot_open, is_plot_file };

struct DataFile {
    std::FILE* stream;  // open when there is no problem
    DataFileProblem problem;
    const char* reason;  // for cannot_open: why, in the system's words
};

DataFile open_data_file(const RunSettings& settings, std::FILE* input);

// The console's message for a data file with a problem: for typed answers
// the file and the reason ("Cannot open input file NAME: REASON.", and
// for a relative name "(looked in FOLDER)" on the next line), else the
// short form that ends the run ("Cannot open input file. 0"); "data file is
// the plot file NAME." for both.
void say_data_file_problem(OutputStream& console, const RunSettings& settings, const DataFile& file,
                           bool typed);

// fclose()'s result, or 0 for standard input, which stays open.
int close_data_file(const RunSettings& settings, std::FILE* data);

// The data file's name for a message: its name, or "standard input".
const char* data_file_label(const RunSettings& settings);
