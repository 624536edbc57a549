// The command line: with no argument the tool asks its questions; with a
// data file it runs without asking, on the options' settings.
//
//     nightplot [-u|--ut] [-l|--log] [-s NAME|--star NAME] [--observer CODE]
//               [-S|--season] [--from YYYYMMDD] [--to YYYYMMDD]
//               [-y N|--y-axis N] [-x N|--x-axis N] [-o FILE|--output FILE] DATA_FILE
//     nightplot -h|--help
//     nightplot -V|--version
//
// "-" as DATA_FILE is standard input.  --log reads it as an observing log;
// --star and --observer select the records of one star and one observer,
// --from and --to those of the nights from and to a date (a real day,
// written YYYYMMDD), and --season plots them all in one plot against the
// Julian Date.
// The numbers follow the dialogue's rule and ranges; the defaults are JST,
// y axis 20, x axis 78 (79 characters a line, which an 80-column console
// does not wrap) and the plot file lc.txt.
#pragma once

#include "common/output_stream.h"
#include "common/run_settings.h"

enum class CommandAction {
    ask,      // no argument: the dialogue
    run,      // the settings are filled
    help,     // print usage_text
    version,  // print version_text
};

constexpr int default_rows = 20;
constexpr int default_columns = 78;

// What is wrong with a command line: the problem and, when it is about one
// word of it, that word.
struct UsageError {
    const char* problem;
    const char* word;  // or null
};

// Reads the arguments (UTF-8 from the platform layer) into `settings` and
// `action`.  Null when they were understood; otherwise the usage error.  A
// data file name longer than the settings hold is no usage error: its
// length is kept and the run reports it.
const UsageError* parse_command_line(int argc, char** argv, RunSettings& settings,
                                     CommandAction& action);

// The --help text and the --version line.
extern const char usage_text[];
extern const char version_text[];
