#include "common/platform.h"

#include <sys/stat.h>

#ifdef _WIN32

#include <io.h>
#include <windows.h>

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

bool stream_is_file_at(std::FILE* stream, const char* path)
{
    HANDLE opened = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    // Opened for no access at all: only to ask who the file is, and never
    // kept from other programs.
    HANDLE named = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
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

bool stream_is_file_at(std::FILE* stream, const char* path)
{
    struct stat opened, named;
    return fstat(fileno(stream), &opened) == 0 && stat(path, &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

#endif
