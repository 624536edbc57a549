// The four questions of a run and the checks on their answers.
//
// Answers are tokens separated by white space (blank, tab, CR, LF, VT, FF),
// each prompt shown before its answer is read.  The data file name is kept
// whole; of the UT answer only the first byte counts (y means yes); the two
// axis answers are decimal integers with an optional sign, rows from 2 to 79
// and columns from 4 to 79.  A bad or missing answer ends the dialogue at
// once with its message on the console.
#pragma once

#include <cstdio>

#include "common/output_stream.h"
#include "driver/run_settings.h"

// True when all four answers were read and accepted.
bool ask_settings(std::FILE* answers, OutputStream& console, RunSettings& settings);
