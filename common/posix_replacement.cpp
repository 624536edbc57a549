// The platform layer on POSIX systems: replacing the plot file, in the
// three ways platform.h states (rename, copy, direct).  Here: the folder
// and the temporary file's name, the checks that choose the way, the
// openings, the three commits, and the table of the system calls they make.
#include "common/platform.h"
#include "common/posix_internal.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

// openat() takes its mode only when it makes a file.
static int open_at_folder(int folder, const char* name, int flags, mode_t mode)
{
    return openat(folder, name, flags, mode);
}

ReplacementCalls replacement_calls = {
    .open_at = open_at_folder,
    .make_memory_file = memfd_create,
    .fdatasync = fdatasync,
    .close = close,
    .close_stream = std::fclose,
    .ftruncate = ftruncate,
    .renameat = renameat,
    .linkat = linkat,
    .unlinkat = unlinkat,
    .fchmod = fchmod,
    .fchown = fchown,
    .pwrite = pwrite,
    .fallocate = fallocate,
};

static void fail_step(Replacement& replacement, ReplaceStep step, int error)
{
    replacement.failed = step;
    replacement.error = error;
}

// Closes a descriptor of the record that may be open, keeping errno.
static void close_held(long long& descriptor)
{
    int error = errno;
    if (descriptor >= 0)
        replacement_calls.close(static_cast<int>(descriptor));
    descriptor = -1;
    errno = error;
}

// A folder opened only to name files in it: no read permission needed.
#ifdef O_PATH
constexpr int folder_flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int folder_flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// The folder part of the name ("." for a bare name), opened.  The path
// opened is never longer than the name.
static int open_folder(const Replacement& replacement)
{
    static char folder_path[PATH_MAX];
    if (replacement.folder_length == 0)
        return open(".", folder_flags);
    if (replacement.folder_length >= sizeof folder_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(folder_path, replacement.name, replacement.folder_length);
    folder_path[replacement.folder_length] = '\0';
    return open(folder_path, folder_flags);
}

// True when the folder keeps every name made in it (chattr +a): a name
// made there could be neither renamed nor removed.
static bool folder_is_append_only(const Replacement& replacement)
{
    struct statx status;
    return statx(static_cast<int>(replacement.folder), "", AT_EMPTY_PATH, 0, &status) == 0 &&
           (status.stx_attributes_mask & STATX_ATTR_APPEND) != 0 &&
           (status.stx_attributes & STATX_ATTR_APPEND) != 0;
}

// 64 random bits, for a temporary file's name; from the clock and the
// process when the system gives none.
static std::uint64_t random_bits()
{
    std::uint64_t bits = 0;
    if (getentropy(&bits, sizeof bits) == 0)
        return bits;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::uint64_t>(now.tv_nsec) ^
           (static_cast<std::uint64_t>(now.tv_sec) << 30) ^
           (static_cast<std::uint64_t>(getpid()) << 16);
}

// Gives the record a new random "nightplot-XXXXXX.tmp", the Xs letters and
// digits.
static void choose_temporary_name(Replacement& replacement)
{
    static const char pattern[] = "nightplot-XXXXXX.tmp";
    static_assert(sizeof pattern <= temporary_name_size);
    static const char characters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr std::size_t random_place = sizeof "nightplot-" - 1;
    constexpr int random_count = 6;
    char* name = replacement.temporary;
    std::memcpy(name, pattern, sizeof pattern);
    std::uint64_t bits = random_bits();
    for (int place = 0; place < random_count; ++place) {
        name[random_place + static_cast<std::size_t>(place)] =
            characters[bits % (sizeof characters - 1)];
        bits /= sizeof characters - 1;
    }
}

constexpr int name_attempts = 100;  // names tried while another file holds each

// A named temporary file made new in the folder and opened (another name
// tried while one is taken), known to the signal handler from the moment
// it exists; -1 when the folder takes no new file.  It is made with `mode`
// less the umask, as fopen() makes a file.
static int make_temporary(Replacement& replacement, mode_t mode)
{
    sigset_t before;
    hold_signals(before);
    int descriptor = -1;
    for (int attempt = 0; attempt < name_attempts && descriptor < 0; ++attempt) {
        choose_temporary_name(replacement);
        descriptor = replacement_calls.open_at(static_cast<int>(replacement.folder),
                                               replacement.temporary,
                                               O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                               mode);
        if (descriptor < 0 && errno != EEXIST)
            break;
    }
    if (descriptor >= 0) {
        replacement.temporary_named = true;
        pending_replacement = &replacement;
    } else {
        replacement.temporary[0] = '\0';
    }
    int error = errno;
    release_signals(before);
    errno = error;
    return descriptor;
}

// The new file beside the plot file: unnamed (O_TMPFILE), so that nothing
// is left whatever ends the run, or named where the file system cannot
// make an unnamed file; -1 when the folder takes no new file.
static int make_new_file(Replacement& replacement, mode_t mode)
{
#ifdef O_TMPFILE
    int descriptor = replacement_calls.open_at(static_cast<int>(replacement.folder), ".",
                                               O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    if (descriptor >= 0)
        return descriptor;
#endif
    return make_temporary(replacement, mode);
}

// A file no other program sees, that ends with the process: in memory, or
// unnamed in $TMPDIR or /tmp where the system has no memory file; -1 when
// there is neither.
static int make_hidden_file()
{
    int descriptor = replacement_calls.make_memory_file("nightplot", MFD_CLOEXEC);
    if (descriptor >= 0)
        return descriptor;
#ifdef O_TMPFILE
    const char* folder = std::getenv("TMPDIR");
    if (folder != nullptr && folder[0] == '/')
        descriptor = replacement_calls.open_at(AT_FDCWD, folder, O_TMPFILE | O_RDWR | O_CLOEXEC,
                                               0600);
    if (descriptor < 0)
        descriptor = replacement_calls.open_at(AT_FDCWD, "/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC,
                                               0600);
#endif
    return descriptor;
}

// Removes a named temporary file, keeping errno as the failure left it;
// its name stays in the record for a message.  A file that cannot be
// removed is marked as left.
static void remove_temporary(Replacement& replacement)
{
    if (!replacement.temporary_named)
        return;
    int error = errno;
    if (replacement_calls.unlinkat(static_cast<int>(replacement.folder), replacement.temporary,
                                   0) != 0 &&
        errno != ENOENT)
        replacement.temporary_left = true;
    pending_replacement = nullptr;
    replacement.temporary_named = false;
    errno = error;
}

// Removes a named temporary file and its name: nothing is left to tell of.
static void forget_temporary(Replacement& replacement)
{
    remove_temporary(replacement);
    replacement.temporary[0] = '\0';
}

// True when this process can give a new file the owner and group of
// `earlier`: root any, anyone else only their own file in their own group
// or one of their other groups.  Owning the file also allows renaming over
// it in a sticky folder.
static bool can_give_owner(const struct stat& earlier)
{
    uid_t user = geteuid();
    if (user == 0)
        return true;
    if (earlier.st_uid != user)
        return false;
    if (earlier.st_gid == getegid())
        return true;
    static gid_t groups[256];  // more groups than these: written over, to be safe
    int count = getgroups(static_cast<int>(std::size(groups)), groups);
    for (int i = 0; i < count; ++i)
        if (groups[i] == earlier.st_gid)
            return true;
    return false;
}

// True when `base` in the folder is where a file system is mounted (a
// single-file bind mount, as a container's volume makes): no rename can
// replace it.
static bool is_mount_point(const Replacement& replacement, const char* base,
                           const struct stat& earlier)
{
    struct stat folder;
    if (fstat(static_cast<int>(replacement.folder), &folder) != 0 ||
        folder.st_dev != earlier.st_dev)
        return true;
    struct statx status;
    return statx(static_cast<int>(replacement.folder), base, AT_SYMLINK_NOFOLLOW, 0, &status) ==
               0 &&
           (status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
           (status.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
}

// An ACL is kept among a file's extended attributes.  A file whose list
// cannot be read is taken to have some.
static bool has_extended_attributes(int descriptor)
{
    ssize_t size = flistxattr(descriptor, nullptr, 0);
    return size != 0 && !(size < 0 && (errno == ENOTSUP || errno == ENOSYS));
}

// True when renaming a new file over the regular file `earlier`, open as
// `descriptor`, keeps all it had.
static bool rename_keeps_all(const Replacement& replacement, const char* base,
                             const struct stat& earlier, int descriptor)
{
    return S_ISREG(earlier.st_mode) && earlier.st_nlink == 1 && can_give_owner(earlier) &&
           !is_mount_point(replacement, base, earlier) && !has_extended_attributes(descriptor);
}

// True when the new file has no ACL, as the earlier one had none: one that
// a default ACL of the folder gave it is removed.
static bool drop_inherited_acl(int descriptor)
{
    static const char acl[] = "system.posix_acl_access";
    if (fgetxattr(descriptor, acl, nullptr, 0) < 0)
        return errno == ENODATA || errno == ENOTSUP || errno == ENOSYS;
    return fremovexattr(descriptor, acl) == 0;
}

// The new file takes the earlier one's owner and group, then its permission
// bits, after the last write, which would clear the set-ID bits, as a
// change of owner does.  Nothing is changed that is already so.
static bool give_owner_and_mode(const Replacement& replacement, int descriptor)
{
    struct stat made;
    if (fstat(descriptor, &made) != 0)
        return false;
    auto user = static_cast<uid_t>(replacement.earlier_user);
    auto group = static_cast<gid_t>(replacement.earlier_group);
    if ((made.st_uid != user || made.st_gid != group) &&
        replacement_calls.fchown(descriptor, user, group) != 0)
        return false;
    mode_t mode = replacement.earlier_mode & 07777;
    return (made.st_mode & 07777) == mode || replacement_calls.fchmod(descriptor, mode) == 0;
}

// The record's stream on `descriptor`, which it then owns.
static bool stream_on(Replacement& replacement, int descriptor)
{
    replacement.stream = fdopen(descriptor, "wb");
    if (replacement.stream != nullptr)
        return true;
    fail_step(replacement, ReplaceStep::open, errno);
    replacement_calls.close(descriptor);
    return false;
}

// Fails the opening, giving back all the record holds.
static void fail_opening(Replacement& replacement, int error)
{
    fail_step(replacement, ReplaceStep::open, error);
    forget_temporary(replacement);
    close_held(replacement.earlier);
    close_held(replacement.folder);
}

// The plots straight into the file, as fopen() opens it.
static void open_direct(Replacement& replacement)
{
    close_held(replacement.folder);
    replacement.way = ReplaceWay::direct;
    replacement.stream = std::fopen(replacement.name, "wb");
    if (replacement.stream == nullptr)
        fail_step(replacement, ReplaceStep::open, errno);
}

// No file yet: renamed into place, or made directly when the folder takes
// no temporary file or keeps every name made in it (and then fails as
// fopen() does).
static void open_new(Replacement& replacement)
{
    int made = folder_is_append_only(replacement) ? -1 : make_new_file(replacement, 0666);
    if (made < 0)
        return open_direct(replacement);
    replacement.way = ReplaceWay::rename;
    if (!stream_on(replacement, made))
        fail_opening(replacement, replacement.error);
}

// The earlier regular file, open as `earlier`, written over at the commit
// from plots kept where no one sees them; straight into it, cut at the
// commit, where the system has no such place.
static void open_copy(Replacement& replacement, int earlier)
{
    replacement.earlier = earlier;
    int hidden = make_hidden_file();
    if (hidden < 0) {
        replacement.way = ReplaceWay::direct;
        replacement.earlier = -1;
        replacement.cut_at_commit = true;
        if (!stream_on(replacement, earlier))
            fail_opening(replacement, replacement.error);
        return;
    }
    replacement.way = ReplaceWay::copy;
    if (!stream_on(replacement, hidden))
        fail_opening(replacement, replacement.error);
}

// A regular file or a symbolic link: opened for writing through the name,
// which refuses what a shell's redirection refuses, then renamed over when
// that keeps all it had, else written over.  A link to a device or a pipe
// is written straight.
static void open_existing(Replacement& replacement, const char* base, const struct stat& named)
{
    bool link = S_ISLNK(named.st_mode);
    int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | (link ? 0 : O_NOFOLLOW);
    int folder = static_cast<int>(replacement.folder);
    int earlier = replacement_calls.open_at(folder, base, flags, 0666);
    if (earlier < 0 && link && errno == ENOENT) {
        // A link to no file yet: the file is made, as the shell's
        // redirection makes it, and removed again if the run gives it no
        // plots.
        earlier = replacement_calls.open_at(folder, base, flags | O_CREAT, 0666);
        replacement.made_target = earlier >= 0;
    }
    if (earlier < 0)
        return fail_opening(replacement, errno);
    struct stat opened;
    if (fstat(earlier, &opened) != 0) {
        replacement_calls.close(earlier);
        return fail_opening(replacement, errno);
    }
    replacement.earlier_had_plots = opened.st_size > 0;
    if (!S_ISREG(opened.st_mode)) {
        if (!stream_on(replacement, earlier))
            fail_opening(replacement, replacement.error);
        return;
    }
    if (link || !rename_keeps_all(replacement, base, named, earlier) ||
        folder_is_append_only(replacement))
        return open_copy(replacement, earlier);
    int made = make_new_file(replacement, named.st_mode & 07777);
    if (made >= 0 && !drop_inherited_acl(made)) {
        replacement_calls.close(made);
        forget_temporary(replacement);
        made = -1;
    }
    if (made < 0)
        return open_copy(replacement, earlier);
    replacement_calls.close(earlier);
    replacement.way = ReplaceWay::rename;
    replacement.earlier_mode = named.st_mode;
    replacement.earlier_user = named.st_uid;
    replacement.earlier_group = named.st_gid;
    if (!stream_on(replacement, made))
        fail_opening(replacement, replacement.error);
}

void open_replacement(Replacement& replacement, const char* name, NameEncoding encoding)
{
    replacement = Replacement{};
    replacement.name = name;
    replacement.encoding = encoding;
    const char* slash = std::strrchr(name, '/');
    replacement.folder_length = slash != nullptr ? static_cast<std::size_t>(slash - name) + 1 : 0;
    const char* base = name + replacement.folder_length;
    if (*base == '\0')
        return open_direct(replacement);  // a folder's name: fails as fopen() fails
    int folder = open_folder(replacement);
    if (folder < 0)
        return open_direct(replacement);
    replacement.folder = folder;
    struct stat named;
    if (fstatat(folder, base, &named, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? open_new(replacement) : open_direct(replacement);
    if (S_ISREG(named.st_mode) || S_ISLNK(named.st_mode))
        return open_existing(replacement, base, named);
    open_direct(replacement);  // a device, a FIFO, a folder
}

static bool write_all_at(int descriptor, const char* bytes, std::size_t count, off_t offset)
{
    while (count > 0) {
        ssize_t written = replacement_calls.pwrite(descriptor, bytes, count, offset);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        offset += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

// The first `size` bytes of `from` written over `to` from its start.
static bool copy_file(int from, int to, off_t size)
{
    static char block[256 * 1024];
    for (off_t offset = 0; offset < size;) {
        ssize_t count = pread(from, block, sizeof block, offset);
        if (count < 0 && errno == EINTR)
            continue;
        if (count == 0)
            errno = EIO;  // the plots ended before their length
        if (count <= 0)
            return false;
        if (!write_all_at(to, block, static_cast<std::size_t>(count), offset))
            return false;
        offset += count;
    }
    return true;
}

// The plots written to the record's stream, and their length.
static bool flush_plots(Replacement& replacement, off_t& size)
{
    if (std::fflush(replacement.stream) != 0) {
        fail_step(replacement, ReplaceStep::write, errno);
        return false;
    }
    size = ftello(replacement.stream);
    if (size < 0) {
        fail_step(replacement, ReplaceStep::write, errno);
        return false;
    }
    return true;
}

static void close_stream(Replacement& replacement)
{
    int error = errno;
    if (replacement.stream != nullptr)
        replacement_calls.close_stream(replacement.stream);
    replacement.stream = nullptr;
    errno = error;
}

// The unnamed new file given a temporary name in the folder, through its
// descriptor's entry in /proc, or by the descriptor itself where the system
// allows that; signals are held back.
static bool name_new_file(Replacement& replacement, int descriptor)
{
    if (replacement.temporary_named)
        return true;
    char entry[64];
    std::snprintf(entry, sizeof entry, "/proc/self/fd/%d", descriptor);
    int folder = static_cast<int>(replacement.folder);
    for (int attempt = 0; attempt < name_attempts; ++attempt) {
        choose_temporary_name(replacement);
        int linked = replacement_calls.linkat(AT_FDCWD, entry, folder, replacement.temporary,
                                              AT_SYMLINK_FOLLOW);
        if (linked != 0 && errno == ENOENT)
            linked = replacement_calls.linkat(descriptor, "", folder, replacement.temporary,
                                              AT_EMPTY_PATH);
        if (linked == 0) {
            replacement.temporary_named = true;
            pending_replacement = &replacement;
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    return false;
}

// The new file complete on disk with the earlier file's owner and mode,
// named and renamed over the plot file; signals are held back from the
// naming on.  A failed rename removes the name and keeps it for the message.
static bool commit_by_rename(Replacement& replacement, const char* base)
{
    off_t size = 0;
    int descriptor = fileno(replacement.stream);
    bool written = flush_plots(replacement, size);
    if (written && replacement.earlier_user >= 0 && !give_owner_and_mode(replacement, descriptor)) {
        fail_step(replacement, ReplaceStep::write, errno);
        written = false;
    }
    if (written && replacement_calls.fdatasync(descriptor) != 0) {
        fail_step(replacement, ReplaceStep::write, errno);
        written = false;
    }
    if (!written) {
        close_stream(replacement);
        forget_temporary(replacement);
        return false;
    }
    sigset_t before;
    hold_signals(before);
    int folder = static_cast<int>(replacement.folder);
    bool renamed = name_new_file(replacement, descriptor) &&
                   replacement_calls.renameat(folder, replacement.temporary, folder, base) == 0;
    int error = errno;
    if (renamed) {
        pending_replacement = nullptr;
        replacement.temporary_named = false;
        replacement.temporary[0] = '\0';
    } else {
        fail_step(replacement, ReplaceStep::rename, error);
        remove_temporary(replacement);
    }
    release_signals(before);
    if (replacement_calls.close_stream(replacement.stream) != 0 && renamed) {
        fail_step(replacement, ReplaceStep::write, errno);
        renamed = false;
    }
    replacement.stream = nullptr;
    return renamed;
}

// The earlier file locked for this run alone, waiting while another run
// writes it; a file system without locks is written unlocked.
static void lock_earlier(int descriptor)
{
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    int locked;
    do
        locked = fcntl(descriptor, F_OFD_SETLKW, &whole);
    while (locked != 0 && errno == EINTR);
    if (locked != 0 && errno == EINVAL)
        flock(descriptor, LOCK_EX);
}

// True when the system says the file system cannot reserve room, rather
// than that there is none: the plots are then written without it.
static bool reserving_is_unsupported(int error)
{
    return error == EOPNOTSUPP || error == ENOSYS || error == EINVAL || error == ENODEV;
}

// After a failed write over the earlier file, the complete plots kept in a
// named temporary file beside it, for the message to name; the name is ""
// where none can be made.
static void keep_plots_beside(Replacement& replacement, int plots, off_t size)
{
    int kept = make_temporary(replacement, 0600);
    if (kept < 0)
        return;
    bool complete = copy_file(plots, kept, size) && replacement_calls.fdatasync(kept) == 0;
    replacement_calls.close(kept);
    pending_replacement = nullptr;
    replacement.temporary_named = false;
    if (!complete) {
        replacement_calls.unlinkat(static_cast<int>(replacement.folder), replacement.temporary, 0);
        replacement.temporary[0] = '\0';
    }
}

// Removes the file that this run made where a dangling link led, when the
// run gives it no plots: found again by the path of its descriptor, and
// removed only while that path is still the same empty file.
static void remove_made_target(Replacement& replacement)
{
    if (!replacement.made_target || replacement.earlier < 0)
        return;
    replacement.made_target = false;
    int earlier = static_cast<int>(replacement.earlier);
    char entry[32];
    std::snprintf(entry, sizeof entry, "/proc/self/fd/%d", earlier);
    static char path[PATH_MAX];
    ssize_t length = readlink(entry, path, sizeof path - 1);
    if (length <= 0)
        return;
    path[length] = '\0';
    struct stat held, named;
    if (fstat(earlier, &held) == 0 && lstat(path, &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino && named.st_size == 0)
        unlink(path);
}

// The plots kept in memory written over the earlier file: locked, the room
// reserved, written from its start, cut to their length and on disk, with
// signals held back from the reservation on.  A full disk or a size limit
// fails before the earlier file changes.
static bool commit_by_copy(Replacement& replacement)
{
    off_t size = 0;
    int plots = fileno(replacement.stream);
    int earlier = static_cast<int>(replacement.earlier);
    if (!flush_plots(replacement, size)) {
        close_stream(replacement);
        remove_made_target(replacement);
        close_held(replacement.earlier);
        return false;
    }
    lock_earlier(earlier);
    sigset_t before;
    hold_signals(before);
    bool reserved = size == 0 ||
                    replacement_calls.fallocate(earlier, FALLOC_FL_KEEP_SIZE, 0, size) == 0 ||
                    reserving_is_unsupported(errno);
    int error = errno;
    bool copied = false;
    if (!reserved) {
        fail_step(replacement, ReplaceStep::write, error);
    } else {
        copied = copy_file(plots, earlier, size) &&
                 replacement_calls.ftruncate(earlier, size) == 0 &&
                 replacement_calls.fdatasync(earlier) == 0;
        error = errno;
    }
    release_signals(before);
    if (!reserved)
        remove_made_target(replacement);
    if (replacement_calls.close(earlier) != 0 && copied) {
        copied = false;
        error = errno;
    }
    replacement.earlier = -1;
    if (reserved && !copied) {
        fail_step(replacement, ReplaceStep::copy, error);
        keep_plots_beside(replacement, plots, size);
    }
    close_stream(replacement);
    return copied;
}

// Plots written straight into the file; an earlier regular file written
// over is cut where they end.
static bool commit_direct(Replacement& replacement)
{
    bool done = std::fflush(replacement.stream) == 0;
    if (done && replacement.cut_at_commit) {
        off_t end = ftello(replacement.stream);
        done = end >= 0 && replacement_calls.ftruncate(fileno(replacement.stream), end) == 0;
    }
    int error = errno;
    if (replacement_calls.close_stream(replacement.stream) != 0 && done) {
        done = false;
        error = errno;
    }
    replacement.stream = nullptr;
    if (!done)
        fail_step(replacement, ReplaceStep::write, error);
    return done;
}

bool commit_replacement(Replacement& replacement)
{
    bool done = false;
    switch (replacement.way) {
    case ReplaceWay::rename:
        done = commit_by_rename(replacement, replacement.name + replacement.folder_length);
        break;
    case ReplaceWay::copy:
        done = commit_by_copy(replacement);
        break;
    case ReplaceWay::direct:
        done = commit_direct(replacement);
        break;
    }
    close_held(replacement.folder);
    return done && !replacement.temporary_left;
}

void discard_replacement(Replacement& replacement)
{
    close_stream(replacement);
    remove_temporary(replacement);
    remove_made_target(replacement);
    close_held(replacement.earlier);
    close_held(replacement.folder);
}

bool error_means_no_room(int error)
{
    return error == ENOSPC || error == EDQUOT;
}
