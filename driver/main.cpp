// nightplot: one character-cell plot per night of a log of time-stamped
// measurements, on the console and in "lc.txt".  The command line and the
// environment are not used.
#include <cstdio>

#include "driver/nightplot.h"

int main()
{
    // The run gathers its console output in large pieces of its own.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    return run_nightplot(stdin, stdout);
}
