// The platform layer on POSIX systems: files and consoles are bytes, and
// the console's encoding is the locale's.
#include "common/platform.h"

#include <cctype>
#include <clocale>
#include <cstring>

#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

// The command line: already bytes, taken as they are.

char** command_line_arguments(int&, char** argv)
{
    return argv;
}

// Files.

std::FILE* open_file(const char* name, NameEncoding, bool for_writing)
{
    return std::fopen(name, for_writing ? "wb" : "rb");
}

void use_binary_mode(std::FILE*)
{
}

bool stream_is_directory(std::FILE* stream)
{
    struct stat status;
    if (fstat(fileno(stream), &status) != 0)
        return false;
    return S_ISDIR(status.st_mode);
}

bool stream_is_file_at(std::FILE* stream, const char* path, NameEncoding)
{
    struct stat opened, named;
    return fstat(fileno(stream), &opened) == 0 && stat(path, &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

std::size_t favoured_write_size(std::FILE* stream)
{
    struct stat status;
    if (fstat(fileno(stream), &status) != 0 || status.st_blksize <= 0)
        return 64 * 1024;
    return static_cast<std::size_t>(status.st_blksize);
}

// Which standard streams are consoles: terminals, and what they show.

static bool is_standard_terminal(std::FILE* stream)
{
    int descriptor = fileno(stream);
    return descriptor >= 0 && descriptor <= 2 && isatty(descriptor);
}

// True for every spelling of the UTF-8 codeset: UTF-8, utf8, UTF8, utf-8
// and the like, case and dashes or underscores aside.
static bool names_utf8(const char* codeset)
{
    char plain[8];
    std::size_t length = 0;
    for (const char* c = codeset; *c != '\0'; ++c) {
        if (*c == '-' || *c == '_')
            continue;
        if (length == sizeof plain - 1)
            return false;
        plain[length++] = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    }
    plain[length] = '\0';
    return std::strcmp(plain, "utf8") == 0;
}

// The codeset of the user's locale, asked for without leaving the program in
// that locale: everything else runs in the "C" locale.
static bool locale_codeset_is_utf8()
{
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    char saved[256] = "C";
    if (current != nullptr && std::strlen(current) < sizeof saved)
        std::strcpy(saved, current);
    bool utf8 = false;
    if (std::setlocale(LC_CTYPE, "") != nullptr) {
        const char* codeset = nl_langinfo(CODESET);
        utf8 = codeset != nullptr && names_utf8(codeset);
    }
    std::setlocale(LC_CTYPE, saved);
    return utf8;
}

bool console_uses_utf8(std::FILE* console)
{
    return is_standard_terminal(console) && locale_codeset_is_utf8();
}

// Writing: the bytes as they are.

bool write_stream(std::FILE* stream, const char* bytes, std::size_t count)
{
    return std::fwrite(bytes, 1, count, stream) == count;
}

// Reading the answers: the bytes as they are.

int read_answer_byte(std::FILE* input)
{
    return std::getc(input);
}

NameEncoding answer_name_encoding(std::FILE*)
{
    return NameEncoding::system;
}

// The console window: a terminal outlives the run, so nothing waits.

bool console_window_is_own(std::FILE*, std::FILE*)
{
    return false;
}

void wait_for_fresh_enter(std::FILE*)
{
}
