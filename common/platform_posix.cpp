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

#include <fcntl.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

// The process: standard streams that exist, signals that leave no
// temporary file behind.

// The temporary file of the plot file while it exists, for the signal
// handler to remove.
constexpr std::size_t path_room = PATH_MAX + 32;
static char temporary_path[path_room];
static volatile std::sig_atomic_t temporary_exists = 0;

static void remove_temporary_and_end(int signal_number)
{
    if (temporary_exists)
        unlink(temporary_path);
    // Ended as the signal would have ended it: the signal is blocked while
    // its handler runs, and delivered again, by default, as it returns.
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

void set_up_process()
{
    for (int descriptor = 0; descriptor <= 2; ++descriptor)
        if (fcntl(descriptor, F_GETFD) == -1 && errno == EBADF)
            open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);  // takes `descriptor`
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    struct sigaction ending = {};
    ending.sa_handler = remove_temporary_and_end;
    sigemptyset(&ending.sa_mask);
    static const int ending_signals[] = {SIGINT, SIGTERM, SIGHUP};
    for (int signal_number : ending_signals) {
        // A signal the run was started to ignore (nohup, a background job)
        // stays ignored.
        struct sigaction started;
        if (sigaction(signal_number, nullptr, &started) == 0 && started.sa_handler == SIG_IGN)
            continue;
        sigaction(signal_number, &ending, nullptr);
    }
}

int last_system_error()
{
    return errno;
}

const char* system_error_text(int error)
{
    return std::strerror(error);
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

// Replacing a file whole.

// Where the replacement lands: the file named, or the one its symbolic link
// points to.
static char target_path[path_room];
static bool replacing = false;  // false: the file is written in place

static std::FILE* open_in_place(const char* name)
{
    replacing = false;
    return std::fopen(name, "wb");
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

// "nightplot-XXXXXX.tmp" in the folder of `target`, made new and opened,
// the Xs random letters and digits (another six while a name is taken);
// -1 when the folder takes no new file.  It is made with `mode` less the
// umask, as fopen() makes a file: a file whose bits change after it is
// made takes the disk longer to flush.
static int make_temporary(const char* target, mode_t mode)
{
    const char* slash = std::strrchr(target, '/');
    std::size_t folder = slash != nullptr ? static_cast<std::size_t>(slash - target) + 1 : 0;
    static const char pattern[] = "nightplot-XXXXXX.tmp";
    static const char characters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr std::size_t random_place = sizeof "nightplot-" - 1;
    constexpr int random_count = 6;
    constexpr int attempts = 100;
    if (folder + sizeof pattern > sizeof temporary_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(temporary_path, target, folder);
    std::memcpy(temporary_path + folder, pattern, sizeof pattern);
    for (int attempt = 0; attempt < attempts; ++attempt) {
        std::uint64_t bits = random_bits();
        for (int place = 0; place < random_count; ++place) {
            temporary_path[folder + random_place + static_cast<std::size_t>(place)] =
                characters[bits % (sizeof characters - 1)];
            bits /= sizeof characters - 1;
        }
        int descriptor = open(temporary_path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (descriptor >= 0) {
            temporary_exists = 1;
            return descriptor;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;  // errno is EEXIST
}

// The new file takes the earlier one's permission bits, which the umask may
// have cut, and run as root its owner and group, so that they can still
// write it; anyone else owns what they write.  Nothing is changed that is
// already so.
static void keep_mode_and_owner(int descriptor, const struct stat& earlier)
{
    struct stat made;
    if (fstat(descriptor, &made) != 0)
        return;  // written whole all the same, with the bits it was made with
    if ((made.st_mode & 07777) != (earlier.st_mode & 07777))
        fchmod(descriptor, earlier.st_mode & 07777);
    if (geteuid() == 0 && (made.st_uid != earlier.st_uid || made.st_gid != earlier.st_gid) &&
        fchown(descriptor, earlier.st_uid, earlier.st_gid) != 0)
        return;  // written whole all the same, as root's
}

std::FILE* open_replacement(const char* name, NameEncoding)
{
    if (std::strlen(name) >= sizeof target_path)
        return open_in_place(name);
    std::strcpy(target_path, name);
    struct stat status;
    if (lstat(name, &status) == 0 && S_ISLNK(status.st_mode) &&
        realpath(name, target_path) == nullptr)
        return open_in_place(name);  // a link to nothing: fopen() makes the file it names
    bool exists = stat(target_path, &status) == 0;
    if (!exists && errno != ENOENT)
        return open_in_place(name);  // fails as it always has
    if (exists && (!S_ISREG(status.st_mode) || status.st_nlink > 1))
        return open_in_place(name);
    if (exists) {
        // A file that could not be written in place is not replaced either:
        // a rename must not get round a protection its owner set.
        int probe = open(target_path, O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (probe < 0)
            return nullptr;
        close(probe);
    }
    int descriptor = make_temporary(target_path, exists ? status.st_mode & 07777 : 0666);
    if (descriptor < 0)
        return nullptr;
    if (exists)
        keep_mode_and_owner(descriptor, status);
    std::FILE* stream = fdopen(descriptor, "wb");
    if (stream == nullptr) {
        int error = errno;
        close(descriptor);
        unlink(temporary_path);
        temporary_exists = 0;
        errno = error;
        return nullptr;
    }
    replacing = true;
    return stream;
}

// Removes the temporary file, keeping errno as the failure left it.
static void remove_temporary()
{
    int error = errno;
    unlink(temporary_path);
    temporary_exists = 0;
    errno = error;
}

bool commit_replacement(std::FILE* stream)
{
    if (!replacing)
        return std::fclose(stream) == 0;
    // On disk before the rename, so that a power cut leaves the earlier file
    // or the complete new one.
    bool written = std::fflush(stream) == 0 && fdatasync(fileno(stream)) == 0;
    int error = errno;
    if (std::fclose(stream) != 0 && written) {
        written = false;
        error = errno;
    }
    errno = error;
    if (!written) {
        remove_temporary();
        return false;
    }
    temporary_exists = 0;  // from here on the name may be the plot file's
    if (rename(temporary_path, target_path) != 0) {
        remove_temporary();
        return false;
    }
    return true;
}

void discard_replacement(std::FILE* stream)
{
    std::fclose(stream);
    if (replacing)
        remove_temporary();
}

// Which standard streams are consoles: terminals, and what they show.

static bool is_standard_terminal(std::FILE* stream)
{
    int descriptor = fileno(stream);
    return descriptor >= 0 && descriptor <= 2 && isatty(descriptor);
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

// The codeset of the user's locale, asked for without leaving the program in
// that locale: everything else runs in the "C" locale.
static bool locale_codeset_is_shift_jis()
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

bool console_uses_utf8(std::FILE* console)
{
    return is_standard_terminal(console) && !locale_codeset_is_shift_jis();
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

bool typed_end_ends_the_line()
{
    return false;
}

// The console window: a terminal outlives the run, so nothing waits.

bool console_window_is_own(std::FILE*, std::FILE*)
{
    return false;
}

void wait_for_fresh_enter(std::FILE*)
{
}
