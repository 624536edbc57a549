// The platform layer on Windows: replacing the plot file, in the three
// ways platform.h states.  Here: what stands at the name, the temporary
// file beside it (or in the user's temporary folder), the openings, the
// copy over the earlier file (locked, reserved, cut), ReplaceFileW() and
// MoveFileExW() with their retries, and the commits.
#include "common/platform.h"
#include "common/windows_internal.h"

#include <windows.h>  // before the other Windows headers, which build on it

#include <cstdint>
#include <cstdio>
#include <cstring>

#include <io.h>

// The plot file's name in UTF-16; its temporary file's is temporary_path,
// which the console handler knows too.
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
