// The platform layer on Windows: the process.  The console's ending events
// leave no temporary file behind (and wait for the plot file's last step),
// the system's messages in UTF-8, and the command line read again from its
// UTF-16 form.  The other jobs have sources of their own:
// windows_files.cpp, windows_replacement.cpp and windows_console.cpp.
#include "common/platform.h"
#include "common/windows_internal.h"

#include <windows.h>  // before the other Windows headers, which build on it

#include <iterator>

#include <shellapi.h>

// The process: the console's ending events leave no temporary file behind.

Replacement* volatile pending_replacement = nullptr;
wchar_t temporary_path[longest_path];
volatile LONG last_step_running = 0;

// Runs on a thread of its own.  The file was opened for sharing its
// deletion: it goes when the process has ended and closed it.

static BOOL WINAPI remove_temporary_and_end(DWORD event)
{
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT ||
        event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        while (InterlockedCompareExchange(&last_step_running, 0, 0) != 0)
            Sleep(10);
        if (pending_replacement != nullptr)
            DeleteFileW(temporary_path);
    }
    return FALSE;  // the event's own handling ends the process
}

void set_up_process()
{
    SetConsoleCtrlHandler(remove_temporary_and_end, TRUE);
}

int last_system_error()
{
    return static_cast<int>(GetLastError());
}

// The program's own error of a folder named as a file, in Japanese for a
// user whose language is Japanese, else in English.
static const char* folder_error_text()
{
    return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE
               ? "\xE3\x83\x95\xE3\x82\xA9\xE3\x83\xAB\xE3\x83\x80\xE3\x83\xBC"
                 "\xE3\x81\xA7\xE3\x81\x99"  // フォルダーです
               : "Is a folder";
}

// The system's message in the user's language, in UTF-8, its final full
// stop (also a Japanese one) and line break left out.
const char* system_error_text(int error)
{
    if (static_cast<DWORD>(error) == folder_error)
        return folder_error_text();
    static wchar_t wide[512];
    static char text[3 * 512];
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, static_cast<DWORD>(error), 0, wide,
                                  static_cast<DWORD>(std::size(wide)), nullptr);
    while (length > 0 &&
           (wide[length - 1] == L'\r' || wide[length - 1] == L'\n' || wide[length - 1] == L' ' ||
            wide[length - 1] == L'.' || wide[length - 1] == 0x3002))  // the ideographic full stop
        --length;
    int size = length == 0 ? 0
                           : WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), text,
                                                 sizeof text - 1, nullptr, nullptr);
    if (size <= 0)
        return "unknown error";
    text[size] = '\0';
    return text;
}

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
