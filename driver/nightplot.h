// One run of the tool: the command line or the dialogue, the data file, the
// night plots.
//
// `argc` and `argv` are the command line in UTF-8; `input` is standard
// input, which holds the answers when there is no argument, and the data
// when the command line's data file is "-".  Prompts, echo lines, range
// lines, plots and messages go to `console`; usage errors go to `errors`.  The plot file
// is "lc.txt" in the current folder unless the command line names another.
// Returns the exit status: 0 for a complete run, 1 after a failure, whose
// message is the last thing on the console, 2 after a usage error.  All
// large working storage (the table, the grid and its text, the output
// buffers, the reader's block, the answers) is static, so a run allocates
// nothing and keeps only small locals on the stack; runs may follow each
// other.
#pragma once

#include <cstdio>

int run_nightplot(int argc, char** argv, std::FILE* input, std::FILE* console, std::FILE* errors);
