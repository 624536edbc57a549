// The I/O floor of a run: what any program doing nightplot's job must do at
// the least.  It reads the four answers from standard input and the whole
// data file they name, creates lc.txt, and writes as many bytes to lc.txt
// and to standard output as the tool does, in 256 KiB pieces.  It computes
// nothing: what the tool costs beyond this is its own work.  Plain C
// library calls only, built as the tool is.
//
//     floor CONSOLE_BYTES PLOT_BYTES < answers
#include <cstdio>
#include <cstdlib>

constexpr std::size_t piece_size = 256 * 1024;

static char piece[piece_size];

static int write_bytes(std::FILE* out, unsigned long long count)
{
    while (count > 0) {
        std::size_t size = count < piece_size ? static_cast<std::size_t>(count) : piece_size;
        if (std::fwrite(piece, 1, size, out) != size)
            return 1;
        count -= size;
    }
    return std::fflush(out) != 0;
}

int main(int argc, char** argv)
{
    static char name[4096], answer[4096];
    if (argc != 3 || std::scanf("%4095s %4095s %4095s %4095s", name, answer, answer, answer) != 4)
        return 2;
    unsigned long long console_bytes = std::strtoull(argv[1], nullptr, 10);
    unsigned long long plot_bytes = std::strtoull(argv[2], nullptr, 10);
    std::FILE* data = std::fopen(name, "rb");
    if (data == nullptr)
        return 1;
    std::setvbuf(data, nullptr, _IONBF, 0);
    while (std::fread(piece, 1, piece_size, data) == piece_size)
        ;
    std::fclose(data);

    // A plot-like filling of as much of the piece as is written: blanks, an
    // axis, a line break.
    unsigned long long most = console_bytes > plot_bytes ? console_bytes : plot_bytes;
    std::size_t filled = most < piece_size ? static_cast<std::size_t>(most) : piece_size;
    for (std::size_t i = 0; i < filled; ++i)
        piece[i] = i % 82 == 81 ? '\n' : i % 82 == 3 ? '|' : ' ';

    std::FILE* plot = std::fopen("lc.txt", "wb");
    if (plot == nullptr)
        return 1;
    std::setvbuf(plot, nullptr, _IONBF, 0);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    int failed = write_bytes(plot, plot_bytes);
    failed |= std::fclose(plot) != 0;
    failed |= write_bytes(stdout, console_bytes);
    return failed;
}
