// The command line: with no argument the tool asks its questions; with a
// data file it runs without asking, on the options' settings.
//
//     nightplot [-u|--ut] [-y N|--y-axis N] [-x N|--x-axis N] [-o FILE|--output FILE] DATA_FILE
//     nightplot -h|--help
//     nightplot -V|--version
//
// "-" as DATA_FILE is standard input.  The numbers follow the dialogue's
// rule and ranges; the defaults are JST, y axis 20, x axis 78 (79 characters
// a line, which an 80-column console does not wrap) and the plot file lc.txt.
#pragma once

#include "common/output_stream.h"
#include "common/run_settings.h"

enum class CommandAction {
    ask,          // no argument: the dialogue
    run,          // the settings are filled
    help,         // print the usage text
    version,      // print the version
    usage_error,  // the problem is written to `errors`
};

constexpr int default_rows = 20;
constexpr int default_columns = 78;

// Reads the arguments (UTF-8 from the platform layer).  On usage_error one
// line naming the problem has been written to `errors`.  A data file name
// longer than the settings hold is no usage error: the run reports it.
CommandAction parse_command_line(int argc, char** argv, RunSettings& settings,
                                 OutputStream& errors);

// The --help text and the --version line.
void write_usage(OutputStream& out);
void write_version(OutputStream& out);
