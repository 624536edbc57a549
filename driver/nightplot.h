// One run of the tool: the dialogue, the data file, the night plots.
//
// Answers are read from `answers`; prompts, echo lines, range lines, plots
// and messages go to `console`.  The plot file is "lc.txt" in the current
// folder.  Returns the exit status: 0 for a complete run, 1 after a failure,
// whose message is the last thing on the console.  All working storage is
// static, so a run allocates nothing; runs may follow each other.
#pragma once

#include <cstdio>

int run_nightplot(std::FILE* answers, std::FILE* console);
