// The operator's four answers, which every phase of a run reads, and the
// ranges the dialogue accepts for them.
#pragma once

#include <cstddef>

constexpr std::size_t data_file_name_size = 4096;  // the longest name is one byte less
constexpr int min_rows = 2, max_rows = 79;          // index of a plot's top row
constexpr int min_columns = 4, max_columns = 79;    // index of a plot's last column

struct RunSettings {
    char data_file_name[data_file_name_size];
    std::size_t data_file_name_length;  // may exceed strlen() when the name holds a NUL
    bool universal_time;                // label the hours in UT instead of JST
    int rows;                           // each plot has rows + 1 lines
    int columns;                        // each plot line has columns + 1 characters
};
