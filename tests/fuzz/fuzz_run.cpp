// libFuzzer harness: one whole run of the tool per input, in-process.
//
// The input is the answers, a NUL byte, then the bytes of the data file.
// Unless the answers start with '!', they are preceded by the name of the
// data file that the harness writes, so that most inputs reach the reader,
// the night loop, the raster and both renderers; with '!' the answers are
// taken as they stand (after the '!'), which exercises the dialogue's checks.
// With '@' first, the rest of the answers are the command line instead,
// split at blanks ('/' in them made '_', so that every file named stays in
// the folder), and the data file's bytes are standard input as well.
// The run works in a private folder made at start-up and removed at exit.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <string>

#include <dirent.h>
#include <unistd.h>

#include "driver/nightplot.h"

static std::FILE* console;
static std::string folder;

// The private folder goes when the process ends; one whose process was
// killed stays in the temporary folder (TMPDIR), which tests/run keeps
// under build/.
static void remove_folder()
{
    if (chdir("/") != 0)
        return;
    if (DIR* entries = opendir(folder.c_str())) {
        while (dirent* entry = readdir(entries))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                std::remove((folder + "/" + entry->d_name).c_str());
        closedir(entries);
    }
    rmdir(folder.c_str());
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                          "/nightplot-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr || chdir(pattern.c_str()) != 0)
        std::abort();
    folder = pattern;
    std::atexit(remove_folder);
    console = std::fopen("/dev/null", "w");
    if (console == nullptr)
        std::abort();
    return 0;
}

// One run on the command line in `line`, with the data file as standard input.
static int run_command_line(std::string line)
{
    for (char& byte : line) {
        if (byte == '/')
            byte = '_';
        else if (byte == ' ')
            byte = '\0';
    }
    std::vector<char*> arguments;
    static char program[] = "nightplot";
    arguments.push_back(program);
    for (std::size_t start = 0; start <= line.size() && arguments.size() < 16;) {
        arguments.push_back(&line[start]);
        start += std::strlen(&line[start]) + 1;
    }
    arguments.push_back(nullptr);
    std::FILE* in = std::fopen("data", "rb");
    if (in == nullptr)
        std::abort();
    int status = run_nightplot(static_cast<int>(arguments.size() - 1), arguments.data(), in,
                               console, console);
    std::fclose(in);
    if (status < 0 || status > 2)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const char* text = reinterpret_cast<const char*>(bytes);
    const void* separator = std::memchr(text, 0, size);
    // clang-format off
    std::size_t answers_size =
        separator ? static_cast<std::size_t>(static_cast<const char*>(separator) - text) : size;
    // clang-format on
    std::size_t data_start = separator ? answers_size + 1 : size;

    std::FILE* data = std::fopen("data", "wb");
    if (data == nullptr)
        std::abort();
    std::fwrite(text + data_start, 1, size - data_start, data);
    std::fclose(data);

    std::string answers;
    if (answers_size > 0 && text[0] == '@')
        return run_command_line(std::string(text + 1, answers_size - 1));
    if (answers_size > 0 && text[0] == '!')
        answers.assign(text + 1, answers_size - 1);
    else
        answers = "data " + std::string(text, answers_size);
    std::FILE* in = fmemopen(answers.data(), answers.size(), "r");
    if (in == nullptr) {
        // fmemopen refuses an empty buffer: no answers at all.
        in = std::fopen("/dev/null", "r");
    }
    char program[] = "nightplot";
    char* arguments[] = {program, nullptr};
    int status = run_nightplot(1, arguments, in, console, console);
    std::fclose(in);
    if (status != 0 && status != 1)
        std::abort();
    return 0;
}
