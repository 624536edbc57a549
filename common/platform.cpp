#include "common/platform.h"

#include <cstring>
#include <iterator>

#include <sys/stat.h>

#ifdef _WIN32

#include <windows.h>  // before the other Windows headers, which build on it

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

// The longest Windows command line is 32767 UTF-16 units; in UTF-8 each takes
// at most three bytes, and it holds at most one argument per two units.
constexpr int longest_command_line = 32768;
static char argument_bytes[3 * longest_command_line];
static char* arguments[longest_command_line / 2 + 1];

char** command_line_arguments(int& argc, char** argv)
{
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr)
        return argv;
    char* next = argument_bytes;
    char* end = argument_bytes + sizeof argument_bytes;
    int kept = 0;
    for (; kept < count && kept < longest_command_line / 2; ++kept) {
        int room = static_cast<int>(end - next);
        int size = WideCharToMultiByte(CP_UTF8, 0, wide[kept], -1, next, room, nullptr, nullptr);
        if (size == 0)
            break;
        arguments[kept] = next;
        next += size;
    }
    arguments[kept] = nullptr;
    LocalFree(wide);
    argc = kept;
    return arguments;
}

// `name` in UTF-16 for the wide Windows calls: from UTF-8, or from the ANSI
// code page for names typed at a prompt.  False for a name that is not
// valid in its encoding or too long for a path.
static bool wide_name(const char* name, NameEncoding encoding, wchar_t* wide, int size)
{
    UINT code_page = encoding == NameEncoding::utf8 ? CP_UTF8 : CP_ACP;
    return MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, name, -1, wide, size) != 0;
}

constexpr int longest_path = 32768;
static wchar_t wide_path[longest_path];

std::FILE* open_file(const char* name, NameEncoding encoding, bool for_writing)
{
    if (encoding == NameEncoding::system)
        return std::fopen(name, for_writing ? "wb" : "rb");
    if (!wide_name(name, encoding, wide_path, longest_path))
        return nullptr;
    return _wfopen(wide_path, for_writing ? L"wb" : L"rb");
}

void use_binary_mode(std::FILE* stream)
{
    _setmode(_fileno(stream), _O_BINARY);
}

// The console behind a C stream, or null when the stream is no console.
// The system is asked once per stream: answers are read a byte at a time.
static HANDLE console_handle(std::FILE* stream)
{
    struct KnownStream {
        std::FILE* stream;
        HANDLE console;
    };
    static KnownStream known[3];  // standard input, output and error
    static int known_count = 0;
    for (int i = 0; i < known_count; ++i)
        if (known[i].stream == stream)
            return known[i].console;
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    HANDLE console = handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) ? handle
                                                                                     : nullptr;
    if (known_count < 3)
        known[known_count++] = KnownStream{stream, console};
    return console;
}

bool console_uses_utf8(std::FILE* console)
{
    return console_handle(console) != nullptr;
}

// Console text goes out in pieces of at most this many bytes.
constexpr std::size_t console_piece = 4096;

// The first bytes of a character whose last bytes come with the next write,
// kept for standard output and for standard error.
struct PendingText {
    char bytes[4];
    std::size_t length;
};
static PendingText pending_text[2];
static char console_bytes[2 * console_piece + 8];
static wchar_t console_wide[2 * console_piece + 8];

// The length of the longest start of `bytes` that ends with a whole UTF-8
// character: at most three bytes of a character begun at the end are left.
static std::size_t whole_characters(const char* bytes, std::size_t count)
{
    for (std::size_t back = 1; back <= 3 && back <= count; ++back) {
        auto code = static_cast<unsigned char>(bytes[count - back]);
        if ((code & 0xC0) == 0x80)
            continue;  // a continuation byte: look further back
        std::size_t needed = code >= 0xF0 ? 4 : code >= 0xE0 ? 3 : code >= 0xC0 ? 2 : 1;
        return needed > back ? count - back : count;
    }
    return count;
}

static bool write_console(HANDLE handle, PendingText& pending, const char* bytes,
                          std::size_t count)
{
    while (count > 0) {
        std::size_t length = pending.length;
        std::memcpy(console_bytes, pending.bytes, length);
        std::size_t taken = 0;
        for (; taken < count && length < 2 * console_piece; ++taken) {
            if (bytes[taken] == '\n')
                console_bytes[length++] = '\r';
            console_bytes[length++] = bytes[taken];
        }
        bytes += taken;
        count -= taken;
        std::size_t whole = whole_characters(console_bytes, length);
        pending.length = length - whole;
        std::memcpy(pending.bytes, console_bytes + whole, pending.length);
        if (whole == 0)
            continue;
        // Bytes that are no UTF-8 (a label made of odd bytes) show as U+FFFD.
        int wide = MultiByteToWideChar(CP_UTF8, 0, console_bytes, static_cast<int>(whole),
                                       console_wide, static_cast<int>(std::size(console_wide)));
        if (wide <= 0)
            return false;
        for (int done = 0; done < wide;) {
            DWORD written = 0;
            if (!WriteConsoleW(handle, console_wide + done, static_cast<DWORD>(wide - done),
                               &written, nullptr) || written == 0)
                return false;
            done += static_cast<int>(written);
        }
    }
    return true;
}

bool write_stream(std::FILE* stream, const char* bytes, std::size_t count)
{
    if (HANDLE console = console_handle(stream))
        return write_console(console, pending_text[_fileno(stream) == 2 ? 1 : 0], bytes, count);
    return std::fwrite(bytes, 1, count, stream) == count;
}

// The answers typed on the console, in UTF-8, a read at a time.
struct TypedAnswers {
    char bytes[4 * console_piece];
    std::size_t position;
    std::size_t length;
    wchar_t high_surrogate;  // the first half of a pair whose second comes next
    bool ended;              // a Ctrl-Z, or the console gave nothing more
};
static TypedAnswers typed;

// The console's next piece of typed text (a line, after Enter); false at
// the end of the input.
static bool read_console(HANDLE handle, TypedAnswers& in)
{
    wchar_t wide[console_piece + 1];
    DWORD count = 0;
    std::size_t start = 0;
    if (in.high_surrogate != 0) {
        wide[start++] = in.high_surrogate;
        in.high_surrogate = 0;
    }
    if (!ReadConsoleW(handle, wide + start, console_piece, &count, nullptr) || count == 0)
        return false;
    std::size_t total = start + count;
    if (IS_HIGH_SURROGATE(wide[total - 1]))
        in.high_surrogate = wide[--total];
    int size = total == 0 ? 0
                          : WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(total),
                                                in.bytes, sizeof in.bytes, nullptr, nullptr);
    in.position = 0;
    in.length = size > 0 ? static_cast<std::size_t>(size) : 0;
    return true;
}

int read_answer_byte(std::FILE* input)
{
    HANDLE console = console_handle(input);
    if (console == nullptr)
        return std::getc(input);
    while (typed.position == typed.length)
        if (typed.ended || !read_console(console, typed)) {
            typed.ended = true;
            return EOF;
        }
    auto code = static_cast<unsigned char>(typed.bytes[typed.position++]);
    if (code == 0x1A) {  // Ctrl-Z ends the answers, as it ends a text stream
        typed.ended = true;
        typed.position = typed.length;
        return EOF;
    }
    return code;
}

NameEncoding answer_name_encoding(std::FILE* input)
{
    return console_handle(input) != nullptr ? NameEncoding::utf8 : NameEncoding::system;
}

void hold_console_window(std::FILE* input, std::FILE* console)
{
    HANDLE typing = console_handle(input);
    if (typing == nullptr || console_handle(console) == nullptr)
        return;
    DWORD processes[2];
    if (GetConsoleProcessList(processes, 2) != 1)
        return;
    static const char question[] = "\nPress Enter to close this window.";
    write_stream(console, question, sizeof question - 1);
    // The rest of a line typed before the question is no answer to it.
    typed.position = typed.length;
    while (!typed.ended && read_console(typing, typed))
        for (; typed.position < typed.length; ++typed.position) {
            char code = typed.bytes[typed.position];
            if (code == '\r' || code == '\n' || code == 0x1A)
                return;
        }
}

bool stream_is_directory(std::FILE* stream)
{
    struct _stat64 status;
    if (_fstat64(_fileno(stream), &status) != 0)
        return false;
    return (status.st_mode & _S_IFMT) == _S_IFDIR;
}

bool stream_is_file_at(std::FILE* stream, const char* path, NameEncoding encoding)
{
    if (!wide_name(path, encoding, wide_path, longest_path))
        return false;
    HANDLE opened = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    // Opened for no access at all: only to ask who the file is, and never
    // kept from other programs.
    HANDLE named = CreateFileW(wide_path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (named == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION a, b;
    bool same = opened != INVALID_HANDLE_VALUE && GetFileInformationByHandle(opened, &a) &&
                GetFileInformationByHandle(named, &b) &&
                a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
                a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
    CloseHandle(named);
    return same;
}

#else

#include <clocale>
#include <langinfo.h>
#include <unistd.h>

bool write_stream(std::FILE* stream, const char* bytes, std::size_t count)
{
    return std::fwrite(bytes, 1, count, stream) == count;
}

int read_answer_byte(std::FILE* input)
{
    return std::getc(input);
}

NameEncoding answer_name_encoding(std::FILE*)
{
    return NameEncoding::system;
}

void hold_console_window(std::FILE*, std::FILE*)
{
}

char** command_line_arguments(int&, char** argv)
{
    return argv;
}

std::FILE* open_file(const char* name, NameEncoding, bool for_writing)
{
    return std::fopen(name, for_writing ? "wb" : "rb");
}

void use_binary_mode(std::FILE*)
{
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
        utf8 = codeset != nullptr &&
               (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
    }
    std::setlocale(LC_CTYPE, saved);
    return utf8;
}

bool console_uses_utf8(std::FILE* console)
{
    return isatty(fileno(console)) && locale_codeset_is_utf8();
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

#endif
