// The platform layer on POSIX systems: files opened for reading, what
// they are and which file they are.
#include "common/platform.h"

#include <cerrno>
#include <cstdio>

#include <sys/stat.h>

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
