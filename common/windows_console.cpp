// The platform layer on Windows: the console.  Which standard streams are
// consoles, console text written and read as UTF-16 (a character split
// between writes carried over), CONOUT$ for the typed dialogue, the
// console's own line editing (no line editor of the program's), typed
// names, and the console window the run may have to itself.
#include "common/platform.h"
#include "common/windows_internal.h"

#include <windows.h>  // before the other Windows headers, which build on it

#include <cstdio>
#include <cstring>
#include <iterator>

#include <io.h>

// Which standard streams are consoles.

constexpr int standard_streams = 3;  // descriptors 0, 1 and 2

// CONOUT$, opened for the typed dialogue when standard output is no
// console: the one other stream that is a console here.
static std::FILE* console_output = nullptr;

// The console behind standard stream `stream` (or CONOUT$), or null when it
// is no console or no standard stream.  The system is asked once per
// descriptor: answers are read a byte at a time.
static HANDLE console_handle(std::FILE* stream)
{
    static bool asked[standard_streams];
    static HANDLE console[standard_streams];
    if (stream == console_output && stream != nullptr)
        return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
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

bool console_uses_shift_jis(std::FILE*)
{
    return false;
}

bool answers_are_typed(std::FILE* input)
{
    return console_handle(input) != nullptr;
}

bool same_terminal(std::FILE* a, std::FILE* b)
{
    return console_handle(a) != nullptr && console_handle(b) != nullptr;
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
static PendingText pending_text[standard_streams + 1];  // the last for CONOUT$

static PendingText& pending_for(std::FILE* stream)
{
    return stream == console_output ? pending_text[standard_streams]
                                    : pending_text[_fileno(stream)];
}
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

// Room for the longest name a message holds, and its conversion.
constexpr int longest_text = 3 * longest_path;
static wchar_t text_wide[longest_path];
static char converted_text[longest_text];

// `text` from code page `from` to code page `to`, or `text` itself when it
// cannot be converted.
static const char* converted(const char* text, UINT from, UINT to)
{
    int wide = MultiByteToWideChar(from, 0, text, -1, text_wide, longest_path);
    if (wide == 0 || WideCharToMultiByte(to, 0, text_wide, wide, converted_text, longest_text,
                                         nullptr, nullptr) == 0)
        return text;
    return converted_text;
}

const char* text_for_stream(const char* text, NameEncoding encoding, std::FILE* stream)
{
    bool console = console_handle(stream) != nullptr;
    if (console == (encoding == NameEncoding::utf8))
        return text;  // UTF-8 for a console, the ANSI code page elsewhere: as it is
    return console ? converted(text, CP_ACP, CP_UTF8) : converted(text, CP_UTF8, CP_ACP);
}

constexpr UINT shift_jis_code_page = 932;

const char* text_in_encoding_for_stream(const char* text, TextEncoding from, std::FILE* stream)
{
    UINT source = from == TextEncoding::utf8 ? CP_UTF8 : shift_jis_code_page;
    UINT target = console_handle(stream) != nullptr ? CP_UTF8 : GetACP();
    if (source == target || std::strlen(text) >= longest_path)
        return text;
    return converted(text, source, target);
}

bool write_stream(std::FILE* stream, const char* bytes, std::size_t count)
{
    if (HANDLE console = console_handle(stream))
        return write_console(console, pending_for(stream), bytes, count);
    SetLastError(ERROR_SUCCESS);
    std::size_t written = std::fwrite(bytes, 1, count, stream);
    if (written == count)
        return true;
    // A write cut short (where a disk fills up part-way through) sets no
    // system error, and the last one would be another call's: the rest,
    // written again, fails with the system's reason.
    if (GetLastError() == ERROR_SUCCESS && written > 0 &&
        std::fwrite(bytes + written, 1, count - written, stream) == count - written)
        return true;
    if (GetLastError() == ERROR_SUCCESS)
        SetLastError(ERROR_DISK_FULL);
    return false;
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

// The typed dialogue: the console's own editing and history, and CONOUT$
// when standard output goes elsewhere.

std::FILE* typed_dialogue_stream(std::FILE* console)
{
    if (console_handle(console) != nullptr)
        return console;
    if (console_output == nullptr) {
        HANDLE handle = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD mode = 0;
        if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode))
            console_output = stream_on(handle);
        else if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
        if (console_output != nullptr)
            std::setvbuf(console_output, nullptr, _IONBF, 0);
    }
    return console_output != nullptr ? console_output : console;
}

bool line_editor_available(std::FILE*, std::FILE*)
{
    return false;
}

bool edit_typed_line(std::FILE*, std::FILE*, const char*, int, char*, std::size_t, std::size_t&)
{
    return false;
}

void keep_taken_answer(int)
{
}

void save_typed_answers()
{
}

// After Ctrl-Z and Enter, Windows' console has ended the line; Wine's
// leaves the cursor after the prompt.
bool cursor_at_line_start(std::FILE* shown)
{
    HANDLE console = console_handle(shown);
    CONSOLE_SCREEN_BUFFER_INFO information;
    return console != nullptr && GetConsoleScreenBufferInfo(console, &information) &&
           information.dwCursorPosition.X == 0;
}

bool names_follow_shell_quoting()
{
    return false;
}

const char* home_folder()
{
    return nullptr;
}

// In UTF-8, as names typed at a console are.
const char* current_folder()
{
    static wchar_t wide[longest_path];
    static char folder[3 * longest_path];
    DWORD length = GetCurrentDirectoryW(longest_path, wide);
    if (length == 0 || length >= longest_path ||
        WideCharToMultiByte(CP_UTF8, 0, wide, -1, folder, sizeof folder, nullptr, nullptr) == 0)
        return nullptr;
    return folder;
}

// Relative: neither a drive and its root (C:\), nor a root of the current
// drive or a network name (\\ or /).  C:name is relative to C:'s folder.
bool name_is_relative(const char* name)
{
    bool drive = name[0] != '\0' && name[1] == ':';
    const char* rest = drive ? name + 2 : name;
    return rest[0] != '\\' && rest[0] != '/';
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
    // What was typed or pasted ahead, and the rest of a line read before,
    // is no answer to the wait; nor is a Ctrl-Z that ended the answers.
    FlushConsoleInputBuffer(typing);
    typed.position = typed.length = 0;
    typed.high_surrogate = 0;
    typed.ended = false;
    while (read_console(typing, typed))
        for (; typed.position < typed.length; ++typed.position) {
            char code = typed.bytes[typed.position];
            if (code == '\r' || code == '\n')
                return;
        }
}
