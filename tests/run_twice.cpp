// Runs the tool twice in one process, as a program that embeds it would,
// to show that nothing of the first run reaches the second:
//
//     run_twice CONSOLE1 ERRORS1 CONSOLE2 ERRORS2 ARGUMENT... -- ARGUMENT...
//
// Each run's console and error stream go to the files named, opened in text
// mode as the standard streams are; standard input is both runs' input.
// Prints the two exit statuses on one line.
#include <cstdio>
#include <cstring>

#include "common/platform.h"
#include "driver/nightplot.h"

static int run_into(int argc, char** argv, const char* console_name, const char* errors_name)
{
    std::FILE* console = std::fopen(console_name, "w");
    std::FILE* errors = std::fopen(errors_name, "w");
    if (console == nullptr || errors == nullptr) {
        std::perror("run_twice");
        return 99;
    }
    int status = run_nightplot(argc, argv, stdin, console, errors);
    std::fclose(console);
    std::fclose(errors);
    return status;
}

int main(int argc, char** argv)
{
    set_up_process();
    char** arguments = command_line_arguments(argc, argv);
    int split = 5;
    while (split < argc && std::strcmp(arguments[split], "--") != 0)
        ++split;
    if (argc < 5 || split == argc) {
        std::fputs("usage: run_twice CONSOLE1 ERRORS1 CONSOLE2 ERRORS2 ARGS... -- ARGS...\n",
                   stderr);
        return 2;
    }
    // Each run sees its arguments after a program name, as main() gives them.
    const char* console_2 = arguments[3];
    const char* errors_2 = arguments[4];
    arguments[4] = arguments[0];
    arguments[split] = arguments[0];
    int first = run_into(split - 4, arguments + 4, arguments[1], arguments[2]);
    int second = run_into(argc - split, arguments + split, console_2, errors_2);
    std::printf("%d %d\n", first, second);
    return 0;
}
