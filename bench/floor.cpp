// The I/O floor of a run: what any program doing nightplot's job must do at
// the least.  It reads the four answers from standard input and the whole
// data file they name, then writes as many bytes to the plot file and to
// standard output as the tool does, in 256 KiB pieces.  The plot file is
// written as the tool writes it: under a temporary name in its folder
// (nightplot-XXXXXX.tmp), flushed to the disk with fdatasync(), closed and
// renamed over lc.txt.  It computes nothing: what the tool costs beyond this
// is its own work.  POSIX calls only, built as the tool is.
//
//     floor CONSOLE_BYTES PLOT_BYTES [--no-sync] < answers
//
// --no-sync leaves out the fdatasync(), to compare with a tool that does
// not flush its plot file to the disk.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

constexpr std::size_t piece_size = 256 * 1024;

static char piece[piece_size];

static bool write_bytes(int descriptor, unsigned long long count)
{
    while (count > 0) {
        std::size_t size = count < piece_size ? static_cast<std::size_t>(count) : piece_size;
        ssize_t written = write(descriptor, piece, size);
        if (written <= 0)
            return false;
        count -= static_cast<unsigned long long>(written);
    }
    return true;
}

// Reads the whole file into the piece, over and over; false if it fails.
static bool read_file(const char* name)
{
    int data = open(name, O_RDONLY);
    if (data < 0)
        return false;
    ssize_t got;
    while ((got = read(data, piece, piece_size)) > 0)
        ;
    return close(data) == 0 && got == 0;
}

static bool write_plot_file(unsigned long long count, bool sync)
{
    char temporary[] = "nightplot-XXXXXX.tmp";
    int plot = mkstemps(temporary, 4);
    if (plot < 0)
        return false;
    bool written = write_bytes(plot, count);
    if (sync && fdatasync(plot) != 0)
        written = false;
    written &= close(plot) == 0;
    return written && std::rename(temporary, "lc.txt") == 0;
}

int main(int argc, char** argv)
{
    static char name[4096], answer[4096];
    bool sync = !(argc == 4 && std::strcmp(argv[3], "--no-sync") == 0);
    if ((argc != 3 && sync) ||
        std::scanf("%4095s %4095s %4095s %4095s", name, answer, answer, answer) != 4)
        return 2;
    unsigned long long console_bytes = std::strtoull(argv[1], nullptr, 10);
    unsigned long long plot_bytes = std::strtoull(argv[2], nullptr, 10);
    if (!read_file(name))
        return 1;

    // The bytes written are filled once, and only as far as they are used.
    unsigned long long most = console_bytes > plot_bytes ? console_bytes : plot_bytes;
    std::memset(piece, ' ', most < piece_size ? static_cast<std::size_t>(most) : piece_size);

    bool done = write_plot_file(plot_bytes, sync);
    done &= write_bytes(STDOUT_FILENO, console_bytes);
    return done ? 0 : 1;
}
