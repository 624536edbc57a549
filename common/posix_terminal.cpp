// The platform layer on POSIX systems: the terminal and its locale.  Which
// streams are terminals and the encoding they show (UTF-8, or Shift_JIS in
// such a locale), writing and reading bytes as they are (but for words of
// a data file, converted through iconv for a terminal of the other
// encoding), where the typed
// dialogue is shown, typed names as the shell takes them, and the console
// window, which a terminal does not have.  The line editor and its history
// are in posix_line_editor.cpp and posix_history.cpp.
#include "common/platform.h"
#include "common/posix_internal.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <iconv.h>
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

// Words of a data file for a terminal of the other encoding, through iconv.

constexpr std::size_t longest_converted = 4096;

// The conversion from `from` to the other encoding, opened once each way;
// (iconv_t)-1 when the system has none.
static iconv_t conversion_from(TextEncoding from)
{
    static const iconv_t from_utf8 = iconv_open("CP932", "UTF-8");
    static const iconv_t from_shift_jis = iconv_open("UTF-8", "CP932");
    return from == TextEncoding::utf8 ? from_utf8 : from_shift_jis;
}

// Converts `length` bytes of `text` into `out` (room for 3 bytes a byte of
// text and the NUL); a character with no form in the other encoding is
// copied as it is.  False when the system cannot convert.
static bool convert_words(const char* text, std::size_t length, TextEncoding from, char* out)
{
    iconv_t conversion = conversion_from(from);
    if (conversion == reinterpret_cast<iconv_t>(-1))
        return false;
    iconv(conversion, nullptr, nullptr, nullptr, nullptr);
    auto* in = const_cast<char*>(text);
    std::size_t left = length;
    char* place = out;
    std::size_t room = 3 * length;
    while (left > 0) {
        if (iconv(conversion, &in, &left, &place, &room) != static_cast<std::size_t>(-1))
            break;
        if (errno != EILSEQ && errno != EINVAL)
            return false;
        std::size_t size = character_length(reinterpret_cast<const unsigned char*>(in), left, from);
        size = size == 0 || size > left ? left : size;
        if (size > room)
            return false;
        std::memcpy(place, in, size);
        in += size;
        left -= size;
        place += size;
        room -= size;
    }
    *place = '\0';
    return true;
}

const char* text_in_encoding_for_stream(const char* text, TextEncoding from, std::FILE* stream)
{
    static char converted[3 * longest_converted + 1];
    if (!is_standard_terminal(stream) ||
        locale_codeset_is_shift_jis() == (from == TextEncoding::shift_jis))
        return text;
    std::size_t length = std::strlen(text);
    if (length > longest_converted || !convert_words(text, length, from, converted))
        return text;
    return converted;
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
