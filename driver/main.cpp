// nightplot: one character-cell plot per night of a log of time-stamped
// measurements, on the console and in "lc.txt".
#include <cstdio>

#include "common/platform.h"
#include "driver/nightplot.h"

static const char close_window_question[] = "\nPress Enter to close this window.";

int main(int argc, char** argv)
{
    set_up_process();
    // The run gathers its console output in large pieces of its own.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    char** arguments = command_line_arguments(argc, argv);
    int status = run_nightplot(argc, arguments, stdin, stdout, stderr);
    // A console window of the run's own (as after a double-click) closes as
    // the run ends: it waits, so that the plots or the message can be read.
    if (console_window_is_own(stdin, stdout)) {
        write_stream(stdout, close_window_question, sizeof close_window_question - 1);
        wait_for_fresh_enter(stdin);
    }
    return status;
}
