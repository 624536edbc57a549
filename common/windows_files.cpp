// The platform layer on Windows: files opened by their UTF-16 names, what
// they are and which file they are, and C streams on Windows handles.
#include "common/platform.h"
#include "common/windows_internal.h"

#include <windows.h>  // before the other Windows headers, which build on it

#include <cstdint>

#include <fcntl.h>
#include <io.h>

// `name` in UTF-16 for the wide Windows calls: from UTF-8, or from the ANSI
// code page for names typed at a prompt.  False for a name that is not
// valid in its encoding or too long for a path.
bool wide_name(const char* name, NameEncoding encoding, wchar_t* wide, int size)
{
    UINT code_page = encoding == NameEncoding::utf8 ? CP_UTF8 : CP_ACP;
    return MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, name, -1, wide, size) != 0;
}

static wchar_t wide_path[longest_path];

// fopen() of `name`, or _wfopen() of its UTF-16 form.
std::FILE* open_named(const char* name, NameEncoding encoding, const char* mode,
                      const wchar_t* wide_mode)
{
    if (encoding == NameEncoding::system)
        return std::fopen(name, mode);
    if (!wide_name(name, encoding, wide_path, longest_path)) {
        SetLastError(ERROR_INVALID_NAME);
        return nullptr;
    }
    return _wfopen(wide_path, wide_mode);
}

// True when `name` is a folder.  The last error stays as it was.
static bool names_folder(const char* name, NameEncoding encoding)
{
    DWORD error = GetLastError();
    DWORD attributes = wide_name(name, encoding, wide_path, longest_path)
                           ? GetFileAttributesW(wide_path)
                           : INVALID_FILE_ATTRIBUTES;
    SetLastError(error);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Windows refuses to open a folder as a file, for a denied access: the
// error says what the name is instead.
std::FILE* open_for_reading(const char* name, NameEncoding encoding)
{
    std::FILE* file = open_named(name, encoding, "rb", L"rb");
    if (file == nullptr && names_folder(name, encoding))
        SetLastError(folder_error);
    return file;
}

void use_binary_mode(std::FILE* stream)
{
    _setmode(_fileno(stream), _O_BINARY);
}

bool is_regular_file(HANDLE handle, BY_HANDLE_FILE_INFORMATION& information)
{
    return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_DISK &&
           GetFileInformationByHandle(handle, &information) &&
           (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool stream_is_file_at(std::FILE* stream, const char* path, NameEncoding encoding)
{
    if (!wide_name(path, encoding, wide_path, longest_path))
        return false;
    HANDLE opened = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    BY_HANDLE_FILE_INFORMATION a, b;
    if (!is_regular_file(opened, a))
        return false;
    // Opened for no access at all: only to ask who the file is, and never
    // kept from other programs.
    HANDLE named = CreateFileW(wide_path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (named == INVALID_HANDLE_VALUE)
        return false;
    bool same = GetFileInformationByHandle(named, &b) &&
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

// A C stream on `handle`, which it then owns; null, and the handle closed,
// when there is no memory for it.
std::FILE* stream_on(HANDLE handle)
{
    int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    std::FILE* stream = descriptor >= 0 ? _fdopen(descriptor, "wb") : nullptr;
    if (stream == nullptr) {
        if (descriptor >= 0)
            _close(descriptor);
        else
            CloseHandle(handle);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    }
    return stream;
}
