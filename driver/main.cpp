// nightplot: one character-cell plot per night of a log of time-stamped
// measurements, on the console and in "lc.txt".
#include <cstdio>

#include "common/platform.h"
#include "driver/nightplot.h"

int main(int argc, char** argv)
{
    // The run gathers its console output in large pieces of its own.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    char** arguments = command_line_arguments(argc, argv);
    int status = run_nightplot(argc, arguments, stdin, stdout, stderr);
    hold_console_window(stdin, stdout);
    return status;
}
