#include "common/platform.h"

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

bool console_uses_utf8(std::FILE* console)
{
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(console)));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode))
        return false;
    return GetConsoleOutputCP() == CP_UTF8;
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
#include <cstring>
#include <langinfo.h>
#include <unistd.h>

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
