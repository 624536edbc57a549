// libFuzzer harness: one whole run of the tool per input, in-process.
//
// The input is the answers, a NUL byte, then the bytes of the data file.
// Unless the answers start with '!', they are preceded by the name of the
// data file that the harness writes, so that most inputs reach the reader,
// the night loop, the raster and both renderers; with '!' the answers are
// taken as they stand (after the '!'), which exercises the dialogue's checks.
// The run works in a private folder made at start-up and removed at exit.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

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
    for (const char* name : {"data", "lc.txt"})
        std::remove((folder + "/" + name).c_str());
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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const char* text = reinterpret_cast<const char*>(bytes);
    const void* separator = std::memchr(text, 0, size);
    std::size_t answers_size =
        separator ? static_cast<std::size_t>(static_cast<const char*>(separator) - text) : size;
    std::size_t data_start = separator ? answers_size + 1 : size;

    std::FILE* data = std::fopen("data", "wb");
    if (data == nullptr)
        std::abort();
    std::fwrite(text + data_start, 1, size - data_start, data);
    std::fclose(data);

    std::string answers;
    if (answers_size > 0 && text[0] == '!')
        answers.assign(text + 1, answers_size - 1);
    else
        answers = "data " + std::string(text, answers_size);
    std::FILE* in = fmemopen(answers.data(), answers.size(), "r");
    if (in == nullptr) {
        // fmemopen refuses an empty buffer: no answers at all.
        in = std::fopen("/dev/null", "r");
    }
    int status = run_nightplot(in, console);
    std::fclose(in);
    if (status != 0 && status != 1)
        std::abort();
    return 0;
}
