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

// The process: the console's ending events leave no temporary file behind.

// The replacement whose temporary file exists, and that file's name, for
// the console's event handler to remove.
constexpr int longest_path = 32768;
static Replacement* volatile pending_replacement = nullptr;
static wchar_t temporary_path[longest_path];

// Runs on a thread of its own.  The file was opened for sharing its
// deletion: it goes when the process has ended and closed it.
// Nonzero while the plots are written over the earlier file: an event that
// ends the run waits for that last step, so that it leaves the new plots
// rather than a torn file.
static volatile LONG last_step_running = 0;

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

// The system's message in the user's language, in UTF-8, its final full
// stop (also a Japanese one) and line break left out.
const char* system_error_text(int error)
{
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

// Files, opened by their UTF-16 names.

// `name` in UTF-16 for the wide Windows calls: from UTF-8, or from the ANSI
// code page for names typed at a prompt.  False for a name that is not
// valid in its encoding or too long for a path.
static bool wide_name(const char* name, NameEncoding encoding, wchar_t* wide, int size)
{
    UINT code_page = encoding == NameEncoding::utf8 ? CP_UTF8 : CP_ACP;
    return MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, name, -1, wide, size) != 0;
}

static wchar_t wide_path[longest_path];

// fopen() of `name`, or _wfopen() of its UTF-16 form.
static std::FILE* open_named(const char* name, NameEncoding encoding, const char* mode,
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

// Windows refuses to open a directory as a file.
std::FILE* open_for_reading(const char* name, NameEncoding encoding)
{
    return open_named(name, encoding, "rb", L"rb");
}

void use_binary_mode(std::FILE* stream)
{
    _setmode(_fileno(stream), _O_BINARY);
}

static bool is_regular_file(HANDLE handle, BY_HANDLE_FILE_INFORMATION& information)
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

// Replacing the plot file.

// The plot file's name and its temporary file's, in UTF-16; the second is
// the console handler's too.
static wchar_t target_path[longest_path];

static void fail_step(Replacement& replacement, ReplaceStep step, DWORD error)
{
    replacement.failed = step;
    replacement.error = static_cast<int>(error);
}

static HANDLE held_handle(long long handle)
{
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(handle));
}

// Closes a handle of the record that may be open, keeping the last error.
static void close_held(long long& handle)
{
    DWORD error = GetLastError();
    if (handle != -1)
        CloseHandle(held_handle(handle));
    handle = -1;
    SetLastError(error);
}

static bool is_regular_file(HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION information;
    return is_regular_file(handle, information);
}

// What stands at the target now: nothing, a file ReplaceFileW() keeps all
// of, or something else (a device, the console, a directory, a file with
// several links or a reparse point).
enum class Target { missing, replaceable, other };

static Target target_kind()
{
    HANDLE handle = CreateFileW(target_path, 0,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND ? Target::missing : Target::other;
    BY_HANDLE_FILE_INFORMATION information;
    bool replaceable = is_regular_file(handle, information) &&
                       (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 &&
                       information.nNumberOfLinks == 1;
    CloseHandle(handle);
    return replaceable ? Target::replaceable : Target::other;
}

// Another program may hold the plot file for a moment (a second run
// checking it, a virus scanner): a replacement refused for that is tried
// again for up to two seconds.
static bool held_for_a_moment(DWORD error, int attempt)
{
    constexpr int attempts = 40;
    constexpr DWORD pause_milliseconds = 50;
    if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION &&
         error != ERROR_UNABLE_TO_REMOVE_REPLACED && error != ERROR_UNABLE_TO_MOVE_REPLACEMENT) ||
        attempt == attempts)
        return false;
    Sleep(pause_milliseconds);
    return true;
}

// The earlier file opened for writing over, sharing everything, as a
// program that writes a file in place opens it: refused when it is
// read-only, denied, or held by a program that shares no writing.
static HANDLE open_earlier()
{
    return CreateFileW(target_path, GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A C stream on `handle`, which it then owns; null, and the handle closed,
// when there is no memory for it.
static std::FILE* stream_on(HANDLE handle)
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

// Marks the open file `handle` to be deleted when it closes, or not: while
// it is marked, the end of the process, however it ends, removes it.
static bool delete_when_closed(HANDLE handle, bool deleted)
{
    FILE_DISPOSITION_INFO disposition;
    disposition.DeleteFile = deleted ? TRUE : FALSE;
    return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                      sizeof disposition) != 0;
}

// A new "nightplot-PROCESS-TICKS.tmp" in the folder whose path, with its
// final separator, is the first `folder` characters of `path`: its name
// put in `name` and after that folder in `path`, opened for reading and
// writing with its deletion shared and `flags`; invalid when the folder
// takes no new file.
static HANDLE create_temporary(wchar_t* path, std::size_t folder, char* name, DWORD flags)
{
    if (folder + temporary_name_size > longest_path) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return INVALID_HANDLE_VALUE;
    }
    HANDLE handle = INVALID_HANDLE_VALUE;
    for (DWORD attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE; ++attempt) {
        _snprintf(name, temporary_name_size, "nightplot-%lu-%lu.tmp", GetCurrentProcessId(),
                  GetTickCount() + attempt);
        for (std::size_t i = 0; i <= std::strlen(name); ++i)
            path[folder + i] = static_cast<wchar_t>(name[i]);
        handle = CreateFileW(path, GENERIC_READ | GENERIC_WRITE | DELETE,
                             FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL | flags, nullptr);
        if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    return handle;
}

// The temporary file in the target's folder, marked to be deleted when it
// closes until the commit needs it (where the system cannot, it is named
// as before); invalid when the folder takes no new file.
static HANDLE make_temporary(Replacement& replacement)
{
    std::size_t folder = 0;
    for (std::size_t i = 0; target_path[i] != L'\0'; ++i)
        if (target_path[i] == L'\\' || target_path[i] == L'/' || target_path[i] == L':')
            folder = i + 1;
    std::memcpy(temporary_path, target_path, folder * sizeof(wchar_t));
    HANDLE handle = create_temporary(temporary_path, folder, replacement.temporary, 0);
    if (handle == INVALID_HANDLE_VALUE) {
        replacement.temporary[0] = '\0';
        return handle;
    }
    InterlockedExchangePointer(reinterpret_cast<void* volatile*>(&pending_replacement),
                               &replacement);
    delete_when_closed(handle, true);
    return handle;
}

// For an earlier file in a folder that takes no new file: a temporary file
// in the user's temporary folder, which the system deletes when it closes
// however the process ends, and which the record does not name (nothing
// of it can be left for the user); invalid when there is none.
static HANDLE make_unseen_temporary()
{
    static wchar_t path[MAX_PATH + temporary_name_size];
    char name[temporary_name_size];
    DWORD folder = GetTempPathW(MAX_PATH + 1, path);
    if (folder == 0 || folder > MAX_PATH)
        return INVALID_HANDLE_VALUE;
    return create_temporary(path, folder, name, FILE_FLAG_DELETE_ON_CLOSE);
}

// Removes the temporary file, keeping the last error as the failure left it.
static void remove_temporary(Replacement& replacement)
{
    if (replacement.temporary[0] == '\0')
        return;
    DWORD error = GetLastError();
    DeleteFileW(temporary_path);
    InterlockedExchangePointer(reinterpret_cast<void* volatile*>(&pending_replacement), nullptr);
    replacement.temporary[0] = '\0';
    SetLastError(error);
}

// Fails the opening, giving back all the record holds.
static void fail_opening(Replacement& replacement, DWORD error)
{
    fail_step(replacement, ReplaceStep::open, error);
    remove_temporary(replacement);
    close_held(replacement.earlier);
}

// The plots straight into `earlier`, a file on disk cut where they end
// once they are all written (so that a replacement discarded before leaves
// it as it was), or into the file as fopen() opens it when there is none.
static void open_direct(Replacement& replacement, HANDLE earlier)
{
    replacement.way = ReplaceWay::direct;
    if (earlier == INVALID_HANDLE_VALUE) {
        replacement.stream = open_named(replacement.name, replacement.encoding, "wb", L"wb");
    } else {
        replacement.cut_at_commit = GetFileType(earlier) == FILE_TYPE_DISK;
        replacement.stream = stream_on(earlier);
    }
    if (replacement.stream == nullptr)
        fail_step(replacement, ReplaceStep::open, GetLastError());
}

// The temporary file as the record's stream, or the opening failed.
static void write_temporary(Replacement& replacement, HANDLE temporary, ReplaceWay way)
{
    replacement.way = way;
    replacement.stream = stream_on(temporary);
    if (replacement.stream == nullptr)
        fail_opening(replacement, GetLastError());
}

void open_replacement(Replacement& replacement, const char* name, NameEncoding encoding)
{
    replacement = Replacement{};
    replacement.name = name;
    replacement.encoding = encoding;
    for (const char* c = name; *c != '\0'; ++c)
        if (*c == '\\' || *c == '/' || *c == ':')
            replacement.folder_length = static_cast<std::size_t>(c - name) + 1;
    if (!wide_name(name, encoding, target_path, longest_path))
        return open_direct(replacement, INVALID_HANDLE_VALUE);
    Target kind = target_kind();
    if (kind == Target::missing) {
        HANDLE temporary = make_temporary(replacement);
        if (temporary == INVALID_HANDLE_VALUE)
            return open_direct(replacement, INVALID_HANDLE_VALUE);
        return write_temporary(replacement, temporary, ReplaceWay::rename);
    }
    HANDLE earlier = open_earlier();
    // A second run may hold it for a moment while it puts its own plots in.
    for (int attempt = 1;
         earlier == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION &&
         held_for_a_moment(ERROR_SHARING_VIOLATION, attempt);
         ++attempt)
        earlier = open_earlier();
    if (earlier == INVALID_HANDLE_VALUE) {
        if (kind == Target::replaceable)
            return fail_step(replacement, ReplaceStep::open, GetLastError());
        return open_direct(replacement, INVALID_HANDLE_VALUE);  // fails as it always has
    }
    if (!is_regular_file(earlier))
        return open_direct(replacement, earlier);  // a device, the console
    LARGE_INTEGER size{};
    replacement.earlier_had_plots = GetFileSizeEx(earlier, &size) && size.QuadPart > 0;
    HANDLE temporary = make_temporary(replacement);
    if (temporary == INVALID_HANDLE_VALUE)
        temporary = make_unseen_temporary();
    if (temporary == INVALID_HANDLE_VALUE)
        return open_direct(replacement, earlier);
    if (kind == Target::replaceable && replacement.temporary[0] != '\0') {
        CloseHandle(earlier);  // opened again if the copy is needed
        return write_temporary(replacement, temporary, ReplaceWay::rename);
    }
    replacement.earlier = reinterpret_cast<intptr_t>(earlier);
    write_temporary(replacement, temporary, ReplaceWay::copy);
}

// The temporary file's plots flushed to disk; its stream closed when
// `close_it`.  False, with the step and the error, when they are not all
// there.
static bool complete_temporary(Replacement& replacement, bool close_it)
{
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(replacement.stream)));
    bool written = std::fflush(replacement.stream) == 0 && FlushFileBuffers(handle);
    DWORD error = GetLastError();
    if (close_it) {
        if (std::fclose(replacement.stream) != 0 && written) {
            written = false;
            error = GetLastError();
        }
        replacement.stream = nullptr;
    }
    if (!written)
        fail_step(replacement, ReplaceStep::write, error);
    return written;
}

// Room on the disk for `size` bytes of `to` before a byte of it changes:
// false, with the error, when there is none; true where the file system
// cannot tell.
static bool reserve_room(HANDLE to, LONGLONG size)
{
    FILE_STANDARD_INFO standard;
    if (!GetFileInformationByHandleEx(to, FileStandardInfo, &standard, sizeof standard) ||
        standard.AllocationSize.QuadPart >= size)
        return true;
    FILE_ALLOCATION_INFO allocation;
    allocation.AllocationSize.QuadPart = size;
    if (SetFileInformationByHandle(to, FileAllocationInfo, &allocation, sizeof allocation))
        return true;
    return !error_means_no_room(static_cast<int>(GetLastError()));
}

// All `size` bytes of `from` from its start written over `to` from its
// start, `to` cut where they end, and on disk.
static bool copy_file_over(HANDLE from, HANDLE to, LONGLONG size)
{
    static char block[256 * 1024];
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(from, start, nullptr, FILE_BEGIN) ||
        !SetFilePointerEx(to, start, nullptr, FILE_BEGIN))
        return false;
    for (LONGLONG copied = 0; copied < size;) {
        DWORD count = 0;
        if (!ReadFile(from, block, sizeof block, &count, nullptr))
            return false;
        if (count == 0)
            break;
        for (DWORD done = 0; done < count;) {
            DWORD written = 0;
            if (!WriteFile(to, block + done, count - done, &written, nullptr) || written == 0)
                return false;
            done += written;
        }
        copied += count;
    }
    LARGE_INTEGER end{};
    end.QuadPart = size;
    return SetFilePointerEx(to, end, nullptr, FILE_BEGIN) && SetEndOfFile(to) &&
           FlushFileBuffers(to);
}

// The complete temporary file, open as `from`, written over the earlier
// file, open as `to`, under an exclusive lock (a second run waits for it),
// once the room for it is reserved: a full disk fails before the earlier
// plots change, and removes the temporary file.  An event that ends the
// run waits for the writing; a failed write leaves the complete plots in
// the temporary file.  Closes `to`.
static bool copy_over_earlier(Replacement& replacement, HANDLE from, HANDLE to)
{
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(from, &size)) {
        fail_step(replacement, ReplaceStep::write, GetLastError());
        CloseHandle(to);
        return false;
    }
    OVERLAPPED whole{};
    bool locked = LockFileEx(to, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole) != 0;
    if (!reserve_room(to, size.QuadPart)) {
        fail_step(replacement, ReplaceStep::write, GetLastError());
        CloseHandle(to);
        return false;
    }
    InterlockedExchange(&last_step_running, 1);
    InterlockedExchangePointer(reinterpret_cast<void* volatile*>(&pending_replacement), nullptr);
    bool copied = copy_file_over(from, to, size.QuadPart);
    DWORD error = GetLastError();
    if (locked)
        UnlockFileEx(to, 0, MAXDWORD, MAXDWORD, &whole);
    InterlockedExchange(&last_step_running, 0);
    if (!CloseHandle(to) && copied) {
        copied = false;
        error = GetLastError();
    }
    if (!copied)
        fail_step(replacement, ReplaceStep::copy, error);
    return copied;
}

static bool commit_by_copy(Replacement& replacement)
{
    HANDLE earlier = held_handle(replacement.earlier);
    replacement.earlier = -1;
    bool complete = complete_temporary(replacement, false);
    HANDLE from = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(replacement.stream)));
    bool copied = complete && copy_over_earlier(replacement, from, earlier);
    if (!complete)
        CloseHandle(earlier);
    // After a failed copy the complete plots are kept for the user in the
    // temporary file beside the earlier one; one in the temporary folder
    // goes when it closes.
    bool named = replacement.temporary[0] != '\0';
    if (replacement.failed == ReplaceStep::copy && named)
        delete_when_closed(from, false);
    std::fclose(replacement.stream);
    replacement.stream = nullptr;
    if (!complete || replacement.failed == ReplaceStep::write)
        remove_temporary(replacement);
    else if (copied && named)
        remove_temporary(replacement);
    return copied;
}

// ReplaceFileW() over an earlier file, which keeps its attributes, ACL and
// short name; a file another program holds open but shares writing gets
// the plots copied over it instead.  Both refuse, leaving the earlier file
// as it was, when the holder shares no writing.
static bool replace_earlier(Replacement& replacement)
{
    for (int attempt = 1;; ++attempt) {
        if (ReplaceFileW(target_path, temporary_path, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                         nullptr, nullptr))
            return true;
        DWORD error = GetLastError();
        // Shared with readers only: a second run cannot write it meanwhile.
        HANDLE earlier = CreateFileW(target_path, GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (earlier != INVALID_HANDLE_VALUE) {
            HANDLE from = CreateFileW(temporary_path, GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
            if (from == INVALID_HANDLE_VALUE) {
                fail_step(replacement, ReplaceStep::copy, GetLastError());
                CloseHandle(earlier);
                return false;
            }
            bool copied = copy_over_earlier(replacement, from, earlier);
            CloseHandle(from);
            if (copied)
                DeleteFileW(temporary_path);
            return copied;
        }
        if (!held_for_a_moment(GetLastError(), attempt)) {
            fail_step(replacement, ReplaceStep::rename, error);
            return false;
        }
    }
}

static bool move_over_missing(Replacement& replacement)
{
    for (int attempt = 1;; ++attempt) {
        if (MoveFileExW(temporary_path, target_path,
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        DWORD error = GetLastError();
        if (!held_for_a_moment(error, attempt)) {
            fail_step(replacement, ReplaceStep::rename, error);
            return false;
        }
    }
}

static bool commit_by_rename(Replacement& replacement)
{
    delete_when_closed(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(replacement.stream))),
                       false);
    if (!complete_temporary(replacement, true)) {
        remove_temporary(replacement);
        return false;
    }
    // The file was missing when the run began, or a regular file.
    bool exists = GetFileAttributesW(target_path) != INVALID_FILE_ATTRIBUTES;
    bool done = exists ? replace_earlier(replacement) : move_over_missing(replacement);
    if (done) {
        InterlockedExchangePointer(reinterpret_cast<void* volatile*>(&pending_replacement),
                                   nullptr);
        replacement.temporary[0] = '\0';
    } else if (replacement.failed != ReplaceStep::copy) {
        remove_temporary(replacement);
    }
    return done;
}

bool commit_replacement(Replacement& replacement)
{
    switch (replacement.way) {
    case ReplaceWay::rename:
        return commit_by_rename(replacement);
    case ReplaceWay::copy:
        return commit_by_copy(replacement);
    case ReplaceWay::direct:
        break;
    }
    // An earlier file written over is cut where the new plots end: its
    // handle's position, after the last write.
    bool cut = !replacement.cut_at_commit || (std::fflush(replacement.stream) == 0 &&
                                              SetEndOfFile(reinterpret_cast<HANDLE>(
                                                  _get_osfhandle(_fileno(replacement.stream)))));
    DWORD error = GetLastError();
    bool closed = std::fclose(replacement.stream) == 0;
    replacement.stream = nullptr;
    if (!cut || !closed)
        fail_step(replacement, ReplaceStep::write, cut ? GetLastError() : error);
    return cut && closed;
}

void discard_replacement(Replacement& replacement)
{
    if (replacement.stream != nullptr)
        std::fclose(replacement.stream);
    replacement.stream = nullptr;
    remove_temporary(replacement);
    close_held(replacement.earlier);
}

bool error_means_no_room(int error)
{
    return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL;
}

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

const char* text_for_stream(const char* text, NameEncoding encoding, std::FILE* stream)
{
    bool console = console_handle(stream) != nullptr;
    if (console == (encoding == NameEncoding::utf8))
        return text;  // UTF-8 for a console, the ANSI code page elsewhere: as it is
    UINT from = console ? CP_ACP : CP_UTF8;
    UINT to = console ? CP_UTF8 : CP_ACP;
    int wide = MultiByteToWideChar(from, 0, text, -1, text_wide, longest_path);
    if (wide == 0 || WideCharToMultiByte(to, 0, text_wide, wide, converted_text, longest_text,
                                         nullptr, nullptr) == 0)
        return text;
    return converted_text;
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
