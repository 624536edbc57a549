// The platform layer on POSIX systems: the terminal and its locale.  Which
// streams are terminals and the encoding they show (UTF-8, or Shift_JIS in
// such a locale), writing and reading bytes as they are, where the typed
// dialogue is shown, typed names as the shell takes them, and the console
// window, which a terminal does not have.  The line editor and its history
// are in posix_line_editor.cpp and posix_history.cpp.
#include "common/platform.h"
#include "common/posix_internal.h"

#include <cctype>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

// Which streams are consoles: terminals, and what they show.

bool is_standard_terminal(std::FILE* stream)
{
    int descriptor = fileno(stream);
    return descriptor >= 0 && isatty(descriptor);
}

// True for every spelling of the Shift_JIS codeset and its Windows form:
// Shift_JIS, SJIS, CP932, Windows-31J, MS_Kanji and the like, case and
// dashes or underscores aside.
static bool names_shift_jis(const char* codeset)
{
    char plain[16];
    std::size_t length = 0;
    for (const char* c = codeset; *c != '\0'; ++c) {
        if (*c == '-' || *c == '_')
            continue;
        if (length == sizeof plain - 1)
            return false;
        plain[length++] = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    }
    plain[length] = '\0';
    static const char* const spellings[] = {"shiftjis", "sjis",       "cp932",     "ibm943",
                                            "mskanji",  "windows31j", "csshiftjis"};
    for (const char* spelling : spellings)
        if (std::strcmp(plain, spelling) == 0)
            return true;
    return false;
}

// The codeset of the user's locale, asked for once, without leaving the
// program in that locale: everything else runs in the "C" locale.
static bool ask_codeset_is_shift_jis()
{
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    char saved[256] = "C";
    if (current != nullptr && std::strlen(current) < sizeof saved)
        std::strcpy(saved, current);
    bool shift_jis = false;
    if (std::setlocale(LC_CTYPE, "") != nullptr) {
        const char* codeset = nl_langinfo(CODESET);
        shift_jis = codeset != nullptr && names_shift_jis(codeset);
    }
    std::setlocale(LC_CTYPE, saved);
    return shift_jis;
}

static bool locale_codeset_is_shift_jis()
{
    static const bool shift_jis = ask_codeset_is_shift_jis();
    return shift_jis;
}

bool console_uses_utf8(std::FILE* console)
{
    return is_standard_terminal(console) && !locale_codeset_is_shift_jis();
}

bool console_uses_shift_jis(std::FILE* console)
{
    return is_standard_terminal(console) && locale_codeset_is_shift_jis();
}

bool answers_are_typed(std::FILE* input)
{
    return is_standard_terminal(input);
}

bool same_terminal(std::FILE* a, std::FILE* b)
{
    struct stat first, second;
    return is_standard_terminal(a) && is_standard_terminal(b) && fstat(fileno(a), &first) == 0 &&
           fstat(fileno(b), &second) == 0 && S_ISCHR(first.st_mode) && S_ISCHR(second.st_mode) &&
           first.st_rdev == second.st_rdev;
}

// Writing: the bytes as they are.

const char* text_for_stream(const char* text, NameEncoding, std::FILE*)
{
    return text;
}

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

// The typed dialogue: where it is shown, and how typed names are read.

std::FILE* typed_dialogue_stream(std::FILE* console)
{
    if (is_standard_terminal(console))
        return console;
    if (isatty(STDERR_FILENO))
        return stderr;
    static std::FILE* terminal = std::fopen("/dev/tty", "w");
    if (terminal != nullptr)
        std::setvbuf(terminal, nullptr, _IONBF, 0);
    return terminal != nullptr ? terminal : console;
}

bool cursor_at_line_start(std::FILE*)
{
    return false;  // a terminal leaves it after the prompt at Ctrl-D
}

bool names_follow_shell_quoting()
{
    return true;
}

const char* home_folder()
{
    const char* home = std::getenv("HOME");
    return home != nullptr && *home != '\0' ? home : nullptr;
}

const char* current_folder()
{
    static char folder[PATH_MAX];
    return getcwd(folder, sizeof folder);
}

bool name_is_relative(const char* name)
{
    return name[0] != '/';
}

// The console window: a terminal outlives the run, so nothing waits.

bool console_window_is_own(std::FILE*, std::FILE*)
{
    return false;
}

void wait_for_fresh_enter(std::FILE*)
{
}
