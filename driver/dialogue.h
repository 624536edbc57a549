// The four questions of a run and the checks on their answers.
//
// Answers are tokens separated by white space (blank, tab, CR, LF, VT, FF),
// each prompt shown before its answer is read.  The data file name is kept
// whole; of the UT answer only the first byte counts (y means yes); the two
// axis answers are decimal integers with an optional sign, rows from
// min_rows to max_rows and columns from min_columns to max_columns.
#pragma once

#include <cstddef>
#include <cstdio>

#include "common/output_stream.h"
#include "common/run_settings.h"

// The message for a data file name longer than the settings hold.
extern const char data_file_name_too_long[];

// Null when all four answers were read and accepted; otherwise the message
// for the first that was missing or refused, and the dialogue goes no further.
const char* ask_settings(std::FILE* answers, OutputStream& console, RunSettings& settings);
