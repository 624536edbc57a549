// The platform layer on Windows: the command line and typed names in
// UTF-16, consoles written and read as UTF-16, files opened by wide names.
#include "common/platform.h"

#include <windows.h>  // before the other Windows headers, which build on it

#include <cstring>
#include <iterator>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <sys/stat.h>

// The command line, read again from its UTF-16 form.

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

// Files, opened by their UTF-16 names.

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

// Windows has no favoured size to ask for; 64 KiB is a whole number of
// pages and of the usual cluster sizes.
std::size_t favoured_write_size(std::FILE*)
{
    return 64 * 1024;
}

// Which standard streams are consoles.

constexpr int standard_streams = 3;  // descriptors 0, 1 and 2

// The console behind standard stream `stream`, or null when it is no console
// or no standard stream.  The system is asked once per descriptor: answers
// are read a byte at a time.
static HANDLE console_handle(std::FILE* stream)
{
    static bool asked[standard_streams];
    static HANDLE console[standard_streams];
    int descriptor = _fileno(stream);
    if (descriptor < 0 || descriptor >= standard_streams)
        return nullptr;
    if (!asked[descriptor]) {
        HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
        DWORD mode = 0;
        if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode))
            console[descriptor] = handle;
        asked[descriptor] = true;
    }
    return console[descriptor];
}

bool console_uses_utf8(std::FILE* console)
{
    return console_handle(console) != nullptr;
}

// Writing: console text as UTF-16, in pieces.

// Console text goes out in pieces of at most this many bytes.
constexpr std::size_t console_piece = 4096;

// The first bytes of a character whose last bytes come with the next write,
// kept for each standard stream.
struct PendingText {
    char bytes[4];
    std::size_t length;
};
static PendingText pending_text[standard_streams];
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

static bool write_console(HANDLE handle, PendingText& pending, const char* bytes, std::size_t count)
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
                               &written, nullptr) ||
                written == 0)
                return false;
            done += static_cast<int>(written);
        }
    }
    return true;
}

bool write_stream(std::FILE* stream, const char* bytes, std::size_t count)
{
    if (HANDLE console = console_handle(stream))
        return write_console(console, pending_text[_fileno(stream)], bytes, count);
    return std::fwrite(bytes, 1, count, stream) == count;
}

// Reading the answers: typed text from UTF-16, with surrogate pairs carried.

// The answers typed on the console, in UTF-8, a read at a time.
struct TypedAnswers {
    wchar_t wide[console_piece + 1];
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
    DWORD count = 0;
    std::size_t start = 0;
    if (in.high_surrogate != 0) {
        in.wide[start++] = in.high_surrogate;
        in.high_surrogate = 0;
    }
    if (!ReadConsoleW(handle, in.wide + start, console_piece, &count, nullptr) || count == 0)
        return false;
    std::size_t total = start + count;
    if (IS_HIGH_SURROGATE(in.wide[total - 1]))
        in.high_surrogate = in.wide[--total];
    int size = total == 0 ? 0
                          : WideCharToMultiByte(CP_UTF8, 0, in.wide, static_cast<int>(total),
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

// The console window: alone in it when the console lists this process only.

bool console_window_is_own(std::FILE* input, std::FILE* console)
{
    if (console_handle(input) == nullptr || console_handle(console) == nullptr)
        return false;
    DWORD processes[2];
    return GetConsoleProcessList(processes, 2) == 1;
}

void wait_for_fresh_enter(std::FILE* input)
{
    HANDLE typing = console_handle(input);
    if (typing == nullptr)
        return;
    // The rest of a line typed before is no answer to the wait.
    typed.position = typed.length;
    while (!typed.ended && read_console(typing, typed))
        for (; typed.position < typed.length; ++typed.position) {
            char code = typed.bytes[typed.position];
            if (code == '\r' || code == '\n' || code == 0x1A)
                return;
        }
}
