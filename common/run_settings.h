// What a run is asked to do, which every phase reads: the operator's four
// answers (or the command line's options), and the ranges accepted for them.
#pragma once

#include <cstddef>

#include "common/platform.h"

constexpr std::size_t data_file_name_size = 4096;  // the longest name is one byte less
constexpr int min_rows = 2, max_rows = 79;         // index of a plot's top row
constexpr int min_columns = 4, max_columns = 79;   // index of a plot's last column

struct RunSettings {
    char data_file_name[data_file_name_size];
    std::size_t data_file_name_length;  // may exceed strlen() when the name holds a NUL
    bool data_from_standard_input;      // the command line's "-" for the data file
    const char* plot_file_name;         // "lc.txt" unless the command line names another
    NameEncoding names;                 // how both file names are encoded
    bool universal_time;                // label the hours in UT instead of JST
    int rows;                           // each plot has rows + 1 lines
    int columns;                        // each plot line has columns + 1 characters
    bool observing_log;                 // the command line's --log: one observation a line
    const char* star;                   // --star NAME: only the records of that star, or null
    const char* observer;               // --observer CODE: only that observer's, or null
    bool season;                        // --season: every record in one plot against the JD
    int from_date;                      // --from YYYYMMDD: only the nights from that date, or 0
    int to_date;                        // --to YYYYMMDD: only the nights to that date, or 0
};
