// The platform layer on POSIX systems: files and consoles are bytes, and
// the console's encoding is the locale's.
#include "common/platform.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#ifdef NIGHTPLOT_LINE_EDITOR
#include <editline/readline.h>
#endif

// The process: standard streams that exist, signals that leave no
// temporary file behind.

// The replacement whose temporary file exists, for the signal handler to
// remove.
static Replacement* volatile pending_replacement = nullptr;

// Every signal whose default action ends the process, but those that a
// fault of the program itself raises (SIGSEGV, SIGBUS, SIGILL, SIGFPE,
// SIGABRT, SIGTRAP, SIGSYS), after which no more of its code should run;
// SIGPIPE and SIGXFSZ are ignored instead.  The real-time signals are added
// by set_up_process().
static const int ending_signals[] = {
    SIGHUP,    SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};

static sigset_t handled_signals;  // those of them that remove the temporary file

static void remove_temporary_and_end(int signal_number)
{
    Replacement* replacement = pending_replacement;
    if (replacement != nullptr && replacement->temporary_named)
        unlinkat(static_cast<int>(replacement->folder), replacement->temporary, 0);
    // Ended as the signal would have ended it: the signal is blocked while
    // its handler runs, and delivered again, by default, as it returns.
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

// A signal the run was started to ignore (nohup, a background job) stays
// ignored: its handler is set back at once, while every signal is held
// back.  One call a signal otherwise, as there are some fifty.
static void handle_ending_signal(int signal_number, const struct sigaction& ending)
{
    struct sigaction started;
    if (sigaction(signal_number, &ending, &started) != 0)
        return;
    if (started.sa_handler == SIG_IGN)
        sigaction(signal_number, &started, nullptr);
    else
        sigaddset(&handled_signals, signal_number);
}

void set_up_process()
{
    for (int descriptor = 0; descriptor <= 2; ++descriptor)
        if (fcntl(descriptor, F_GETFD) == -1 && errno == EBADF)
            open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);  // takes `descriptor`
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    sigemptyset(&handled_signals);
    struct sigaction ending = {};
    ending.sa_handler = remove_temporary_and_end;
    sigemptyset(&ending.sa_mask);
    for (int signal_number : ending_signals)
        sigaddset(&ending.sa_mask, signal_number);  // one handler at a time
    sigset_t all, before;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before);
    for (int signal_number : ending_signals)
        handle_ending_signal(signal_number, ending);
#ifdef SIGRTMIN
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number)
        handle_ending_signal(signal_number, ending);
#endif
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

// The handled signals held back while a temporary file is made or renamed,
// so that the handler never sees it half known.
static void hold_signals(sigset_t& before)
{
    sigprocmask(SIG_BLOCK, &handled_signals, &before);
}

static void release_signals(const sigset_t& before)
{
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

int last_system_error()
{
    return errno;
}

// In the language of the user's LC_MESSAGES and the codeset of their
// LC_CTYPE, which the terminal shows; the program itself stays in the "C"
// locale, so that no number is formatted differently.
const char* system_error_text(int error)
{
    static locale_t user_locale = newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, "", nullptr);
    return user_locale != nullptr ? strerror_l(error, user_locale) : std::strerror(error);
}

// The command line: already bytes, taken as they are.

char** command_line_arguments(int&, char** argv)
{
    return argv;
}

// Files.

// fopen() opens a directory for reading; it is no data file.
std::FILE* open_for_reading(const char* name, NameEncoding)
{
    std::FILE* file = std::fopen(name, "rb");
    struct stat status;
    if (file != nullptr && fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode)) {
        std::fclose(file);
        errno = EISDIR;
        return nullptr;
    }
    return file;
}

void use_binary_mode(std::FILE*)
{
}

bool stream_is_file_at(std::FILE* stream, const char* path, NameEncoding)
{
    struct stat opened, named;
    return fstat(fileno(stream), &opened) == 0 && S_ISREG(opened.st_mode) &&
           stat(path, &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

std::size_t favoured_write_size(std::FILE* stream)
{
    struct stat status;
    if (fstat(fileno(stream), &status) != 0 || status.st_blksize <= 0)
        return 64 * 1024;
    return static_cast<std::size_t>(status.st_blksize);
}

// Replacing the plot file.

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
        close(static_cast<int>(descriptor));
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
        descriptor = openat(static_cast<int>(replacement.folder), replacement.temporary,
                            O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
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
    int descriptor = openat(static_cast<int>(replacement.folder), ".",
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
    int descriptor = memfd_create("nightplot", MFD_CLOEXEC);
    if (descriptor >= 0)
        return descriptor;
#ifdef O_TMPFILE
    const char* folder = std::getenv("TMPDIR");
    if (folder != nullptr && folder[0] == '/')
        descriptor = open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (descriptor < 0)
        descriptor = open("/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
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
    if (unlinkat(static_cast<int>(replacement.folder), replacement.temporary, 0) != 0 &&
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
    if ((made.st_uid != user || made.st_gid != group) && fchown(descriptor, user, group) != 0)
        return false;
    mode_t mode = replacement.earlier_mode & 07777;
    return (made.st_mode & 07777) == mode || fchmod(descriptor, mode) == 0;
}

// The record's stream on `descriptor`, which it then owns.
static bool stream_on(Replacement& replacement, int descriptor)
{
    replacement.stream = fdopen(descriptor, "wb");
    if (replacement.stream != nullptr)
        return true;
    fail_step(replacement, ReplaceStep::open, errno);
    close(descriptor);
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
    int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | (link ? O_CREAT : O_NOFOLLOW);
    int earlier = openat(static_cast<int>(replacement.folder), base, flags, 0666);
    if (earlier < 0)
        return fail_opening(replacement, errno);
    struct stat opened;
    if (fstat(earlier, &opened) != 0) {
        close(earlier);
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
        close(made);
        forget_temporary(replacement);
        made = -1;
    }
    if (made < 0)
        return open_copy(replacement, earlier);
    close(earlier);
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
        ssize_t written = pwrite(descriptor, bytes, count, offset);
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
        std::fclose(replacement.stream);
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
        int linked = linkat(AT_FDCWD, entry, folder, replacement.temporary, AT_SYMLINK_FOLLOW);
        if (linked != 0 && errno == ENOENT)
            linked = linkat(descriptor, "", folder, replacement.temporary, AT_EMPTY_PATH);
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
    if (written && fdatasync(descriptor) != 0) {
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
                   renameat(folder, replacement.temporary, folder, base) == 0;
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
    if (std::fclose(replacement.stream) != 0 && renamed) {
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
    bool complete = copy_file(plots, kept, size) && fdatasync(kept) == 0;
    close(kept);
    pending_replacement = nullptr;
    replacement.temporary_named = false;
    if (!complete) {
        unlinkat(static_cast<int>(replacement.folder), replacement.temporary, 0);
        replacement.temporary[0] = '\0';
    }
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
        close_held(replacement.earlier);
        return false;
    }
    lock_earlier(earlier);
    sigset_t before;
    hold_signals(before);
    bool reserved = size == 0 || fallocate(earlier, FALLOC_FL_KEEP_SIZE, 0, size) == 0 ||
                    reserving_is_unsupported(errno);
    int error = errno;
    bool copied = false;
    if (!reserved) {
        fail_step(replacement, ReplaceStep::write, error);
    } else {
        copied = copy_file(plots, earlier, size) && ftruncate(earlier, size) == 0 &&
                 fdatasync(earlier) == 0;
        error = errno;
    }
    release_signals(before);
    if (close(earlier) != 0 && copied) {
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
        done = end >= 0 && ftruncate(fileno(replacement.stream), end) == 0;
    }
    int error = errno;
    if (std::fclose(replacement.stream) != 0 && done) {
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
    close_held(replacement.earlier);
    close_held(replacement.folder);
}

bool error_means_no_room(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

// Which streams are consoles: terminals, and what they show.

static bool is_standard_terminal(std::FILE* stream)
{
    int descriptor = fileno(stream);
    return descriptor >= 0 && isatty(descriptor);
}

// True for every spelling of the Shift_JIS codeset and its Windows form:
// Shift_JIS, SJIS, CP932, Windows-31J, MS_Kanji and the like, case and
// dashes or underscores aside.
static bool names_shift_jis(const char* codeset)
{
    char plain[16];
    std::size_t length = 0;
    for (const char* c = codeset; *c != '\0'; ++c) {
        if (*c == '-' || *c == '_')
            continue;
        if (length == sizeof plain - 1)
            return false;
        plain[length++] = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    }
    plain[length] = '\0';
    static const char* const spellings[] = {"shiftjis", "sjis",       "cp932",     "ibm943",
                                            "mskanji",  "windows31j", "csshiftjis"};
    for (const char* spelling : spellings)
        if (std::strcmp(plain, spelling) == 0)
            return true;
    return false;
}

// The codeset of the user's locale, asked for once, without leaving the
// program in that locale: everything else runs in the "C" locale.
static bool ask_codeset_is_shift_jis()
{
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    char saved[256] = "C";
    if (current != nullptr && std::strlen(current) < sizeof saved)
        std::strcpy(saved, current);
    bool shift_jis = false;
    if (std::setlocale(LC_CTYPE, "") != nullptr) {
        const char* codeset = nl_langinfo(CODESET);
        shift_jis = codeset != nullptr && names_shift_jis(codeset);
    }
    std::setlocale(LC_CTYPE, saved);
    return shift_jis;
}

static bool locale_codeset_is_shift_jis()
{
    static const bool shift_jis = ask_codeset_is_shift_jis();
    return shift_jis;
}

bool console_uses_utf8(std::FILE* console)
{
    return is_standard_terminal(console) && !locale_codeset_is_shift_jis();
}

bool console_uses_shift_jis(std::FILE* console)
{
    return is_standard_terminal(console) && locale_codeset_is_shift_jis();
}

bool answers_are_typed(std::FILE* input)
{
    return is_standard_terminal(input);
}

// Writing: the bytes as they are.

const char* text_for_stream(const char* text, NameEncoding, std::FILE*)
{
    return text;
}

bool write_stream(std::FILE* stream, const char* bytes, std::size_t count)
{
    return std::fwrite(bytes, 1, count, stream) == count;
}

// Reading the answers: the bytes as they are.

int read_answer_byte(std::FILE* input)
{
    return std::getc(input);
}

NameEncoding answer_name_encoding(std::FILE*)
{
    return NameEncoding::system;
}

// The typed dialogue: where it is shown, the line editor and its history.

std::FILE* typed_dialogue_stream(std::FILE* console)
{
    if (is_standard_terminal(console))
        return console;
    if (isatty(STDERR_FILENO))
        return stderr;
    static std::FILE* terminal = std::fopen("/dev/tty", "w");
    if (terminal != nullptr)
        std::setvbuf(terminal, nullptr, _IONBF, 0);
    return terminal != nullptr ? terminal : console;
}

bool cursor_at_line_start(std::FILE*)
{
    return false;  // a terminal leaves it after the prompt at Ctrl-D
}

bool names_follow_shell_quoting()
{
    return true;
}

const char* home_folder()
{
    const char* home = std::getenv("HOME");
    return home != nullptr && *home != '\0' ? home : nullptr;
}

const char* current_folder()
{
    static char folder[PATH_MAX];
    return getcwd(folder, sizeof folder);
}

bool name_is_relative(const char* name)
{
    return name[0] != '/';
}

#ifdef NIGHTPLOT_LINE_EDITOR

// The answers typed to each question, oldest first: those of earlier runs
// from the history file, then this run's.  A longer answer is not kept.
constexpr int history_depth = 100;
constexpr std::size_t history_answer_size = 512;
// Of the history file only its last 64 KiB are read: the latest answers,
// however long the file has grown.
constexpr std::size_t history_read_size = 64 * 1024;
// This run's answers are kept apart too, to be added to what the file holds
// when it is written, which another run may have written meanwhile.
constexpr int run_answer_depth = 64;

struct AnswerHistory {
    char answers[typed_question_count][history_depth][history_answer_size];
    int counts[typed_question_count];
    bool loaded;
    bool editor_started;
};

struct RunAnswers {
    int questions[run_answer_depth];
    char answers[run_answer_depth][history_answer_size];
    int count;
};

static AnswerHistory history;
static RunAnswers run_answers;

// Appends `answer` to the answers of `question`, the oldest going first when
// they are `history_depth`; one that repeats the latest is not kept twice.
static void remember_answer(int question, const char* answer, std::size_t length)
{
    if (question < 0 || question >= typed_question_count || length == 0 ||
        length >= history_answer_size)
        return;
    int& count = history.counts[question];
    char(*answers)[history_answer_size] = history.answers[question];
    if (count > 0 && std::strcmp(answers[count - 1], answer) == 0)
        return;
    if (count == history_depth) {
        std::memmove(answers[0], answers[1], (history_depth - 1) * history_answer_size);
        --count;
    }
    std::memcpy(answers[count], answer, length + 1);
    ++count;
}

// Keeps a typed answer among this run's, the oldest going first when they
// are `run_answer_depth`.
static void note_run_answer(int question, const char* answer, std::size_t length)
{
    if (length == 0 || length >= history_answer_size)
        return;
    if (run_answers.count == run_answer_depth) {
        std::memmove(run_answers.questions, run_answers.questions + 1,
                     (run_answer_depth - 1) * sizeof run_answers.questions[0]);
        std::memmove(run_answers.answers[0], run_answers.answers[1],
                     (run_answer_depth - 1) * history_answer_size);
        --run_answers.count;
    }
    run_answers.questions[run_answers.count] = question;
    std::memcpy(run_answers.answers[run_answers.count], answer, length + 1);
    ++run_answers.count;
}

// True when `folder` is the user's alone: a folder the user owns that no
// one else can write, where no one else can put a file or a link in the
// history file's place.
static bool folder_is_private(const char* folder)
{
    struct stat status;
    return stat(folder, &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == geteuid() &&
           (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The history file's path, or null when there is to be none: the file
// NIGHTPLOT_HISTORY names (empty: none; a symbolic link: the file it leads
// to), else nightplot/history under $XDG_STATE_HOME or ~/.local/state, in a
// folder that is the user's alone, which history_folder then holds.  With
// `make_folders`, the default folders are made as they are missing.
static char history_folder[PATH_MAX];

static const char* history_path(bool make_folders)
{
    static char path[PATH_MAX];
    if (const char* chosen = std::getenv("NIGHTPLOT_HISTORY")) {
        if (*chosen == '\0' || std::strlen(chosen) >= sizeof path)
            return nullptr;
        struct stat status;
        if (lstat(chosen, &status) == 0 && S_ISLNK(status.st_mode)) {
            if (realpath(chosen, path) == nullptr)
                return nullptr;
        } else {
            std::strcpy(path, chosen);
        }
    } else {
        const char* state = std::getenv("XDG_STATE_HOME");
        const char* home = home_folder();
        int written = 0;
        if (state != nullptr && state[0] == '/')
            written = std::snprintf(path, sizeof path, "%s/nightplot", state);
        else if (home != nullptr)
            written = std::snprintf(path, sizeof path, "%s/.local/state/nightplot", home);
        else
            return nullptr;
        if (written <= 0 || static_cast<std::size_t>(written) + sizeof "/history" > sizeof path)
            return nullptr;
        if (make_folders)
            for (char* slash = path + 1;; ++slash) {
                bool last = *slash == '\0';
                if (*slash == '/' || last) {
                    *slash = '\0';
                    mkdir(path, 0700);  // an existing one stays as it is
                    if (!last)
                        *slash = '/';
                }
                if (last)
                    break;
            }
        std::strcat(path, "/history");
    }
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr) {
        std::strcpy(history_folder, ".");
    } else {
        std::size_t length = slash == path ? 1 : static_cast<std::size_t>(slash - path);
        std::memcpy(history_folder, path, length);
        history_folder[length] = '\0';
    }
    return folder_is_private(history_folder) ? path : nullptr;
}

// The history file opened for reading when it is a regular file, without
// following a link or waiting on a FIFO; -1 otherwise.
static int open_history(const char* path)
{
    int descriptor = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat status;
    if (descriptor >= 0 && (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))) {
        close(descriptor);
        descriptor = -1;
    }
    return descriptor;
}

// The history file holds a line per answer, oldest first: the question's
// number, a blank and the answer.  Its last `history_read_size` bytes are
// read, from the first line that starts in them; a line too long for an
// answer is passed over.
static void read_history_into_memory(const char* path)
{
    int descriptor = open_history(path);
    if (descriptor < 0)
        return;
    static char text[history_read_size];
    struct stat status;
    off_t start = 0;
    if (fstat(descriptor, &status) == 0 && status.st_size > static_cast<off_t>(sizeof text))
        start = status.st_size - static_cast<off_t>(sizeof text);
    ssize_t count = pread(descriptor, text, sizeof text, start);
    close(descriptor);
    if (count <= 0)
        return;
    const char* end = text + count;
    const char* line = text;
    if (start > 0) {  // the first line may have begun before what was read
        line = static_cast<const char*>(std::memchr(text, '\n', static_cast<std::size_t>(count)));
        if (line == nullptr)
            return;
        ++line;
    }
    while (line < end) {
        const char* newline = static_cast<const char*>(
            std::memchr(line, '\n', static_cast<std::size_t>(end - line)));
        if (newline == nullptr)
            break;  // cut short
        std::size_t length = static_cast<std::size_t>(newline - line);
        if (length >= 2 && length - 2 < history_answer_size && line[0] >= '0' &&
            line[0] < '0' + typed_question_count && line[1] == ' ') {
            static char answer[history_answer_size];
            std::memcpy(answer, line + 2, length - 2);
            answer[length - 2] = '\0';
            if (std::strlen(answer) == length - 2)  // no NUL byte inside
                remember_answer(line[0] - '0', answer, length - 2);
        }
        line = newline + 1;
    }
}

static void load_history()
{
    history.loaded = true;
    if (const char* path = history_path(false))
        read_history_into_memory(path);
}

// The answers written to a new file beside `path`, renamed over it.
static void write_history_file(const char* path)
{
    static char next[PATH_MAX + 16];
    if (std::snprintf(next, sizeof next, "%s.XXXXXX", path) >= static_cast<int>(sizeof next))
        return;
    int descriptor = mkostemp(next, O_CLOEXEC);  // made new, mode 0600, no link followed
    std::FILE* file = descriptor >= 0 ? fdopen(descriptor, "w") : nullptr;
    if (file == nullptr) {
        if (descriptor >= 0) {
            close(descriptor);
            unlink(next);
        }
        return;
    }
    for (int question = 0; question < typed_question_count; ++question)
        for (int i = 0; i < history.counts[question]; ++i)
            std::fprintf(file, "%d %s\n", question, history.answers[question][i]);
    // On disk before the rename, as the plot file is, so that a power cut
    // leaves the earlier history rather than an empty one.
    bool written = std::fflush(file) == 0 && fdatasync(descriptor) == 0;
    if (std::fclose(file) != 0 || !written || rename(next, path) != 0)
        unlink(next);
}

// Under a lock on the folder, so that two runs that end together keep both
// their answers: what the file holds now, then this run's answers.  A file
// in the way that is no regular file, or one made read-only, stays as it
// is.
void save_typed_answers()
{
    if (!history.editor_started)
        return;
    const char* path = history_path(true);
    if (path == nullptr)
        return;
    struct stat status;
    if (lstat(path, &status) == 0 && (!S_ISREG(status.st_mode) || (status.st_mode & S_IWUSR) == 0))
        return;
    int lock = open(history_folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock >= 0)
        flock(lock, LOCK_EX);
    std::memset(history.counts, 0, sizeof history.counts);
    read_history_into_memory(path);
    for (int i = 0; i < run_answers.count; ++i)
        remember_answer(run_answers.questions[i], run_answers.answers[i],
                        std::strlen(run_answers.answers[i]));
    write_history_file(path);
    if (lock >= 0)
        close(lock);
}

// The locale the editor reads and shows text in: the user's, but for one
// whose codeset is ASCII (the C or POSIX locale), whose terminals are shown
// UTF-8 here: then C.UTF-8.  Null when neither can be had.
static const char* editor_locale()
{
    static const char* chosen = nullptr;
    static bool asked = false;
    if (asked)
        return chosen;
    asked = true;
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    char saved[256] = "C";
    if (current != nullptr && std::strlen(current) < sizeof saved)
        std::strcpy(saved, current);
    static char user[256];
    const char* name = std::setlocale(LC_CTYPE, "");
    if (name != nullptr && std::strlen(name) < sizeof user && MB_CUR_MAX > 1) {
        std::strcpy(user, name);
        chosen = user;
    } else if (std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr) {
        chosen = "C.UTF-8";
    }
    std::setlocale(LC_CTYPE, saved);
    return chosen;
}

bool line_editor_available(std::FILE* input, std::FILE* shown)
{
    return is_standard_terminal(input) && is_standard_terminal(shown) && editor_locale() != nullptr;
}

// The editor reads and shows multibyte text in its locale (see
// editor_locale()), which the program takes on only while a line is
// edited.
bool edit_typed_line(std::FILE* input, std::FILE* shown, const char* prompt, int question,
                     char* line, std::size_t size, std::size_t& length)
{
    if (!history.editor_started) {
        rl_readline_name = "nightplot";
        rl_instream = input;
        rl_outstream = shown;
        if (!history.loaded)
            load_history();
        history.editor_started = true;
    }
    clear_history();
    for (int i = 0; i < history.counts[question]; ++i)
        add_history(history.answers[question][i]);
    std::size_t breaks = 0;  // line breaks before the prompt are written first
    while (prompt[breaks] == '\n')
        ++breaks;
    if (breaks > 0)
        write_stream(shown, prompt, breaks);
    std::fflush(shown);
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    char saved[256] = "C";
    if (current != nullptr && std::strlen(current) < sizeof saved)
        std::strcpy(saved, current);
    std::setlocale(LC_CTYPE, editor_locale());
    char* typed = readline(prompt + breaks);
    std::setlocale(LC_CTYPE, saved);
    if (typed == nullptr)
        return false;
    length = 0;
    for (const char* c = typed; *c != '\0'; ++c) {
        if (*c == '\r')
            continue;
        if (length < size - 1)
            line[length] = *c;
        ++length;
    }
    line[length < size - 1 ? length : size - 1] = '\0';
    if (length < size) {
        remember_answer(question, line, length);
        note_run_answer(question, line, length);
    }
    std::free(typed);  // the editor's own allocation, once an answer
    return true;
}

#else  // no line editor: the terminal's own line discipline

void save_typed_answers()
{
}

bool line_editor_available(std::FILE*, std::FILE*)
{
    return false;
}

bool edit_typed_line(std::FILE*, std::FILE*, const char*, int, char*, std::size_t, std::size_t&)
{
    return false;
}

#endif

// The console window: a terminal outlives the run, so nothing waits.

bool console_window_is_own(std::FILE*, std::FILE*)
{
    return false;
}

void wait_for_fresh_enter(std::FILE*)
{
}
