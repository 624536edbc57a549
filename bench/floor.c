/*
 * The I/O floor of a run: what any program doing nightplot's job must do at
 * the least.  It reads the four answers from standard input and the whole
 * data file they name, creates lc.txt, and writes as many bytes to lc.txt
 * and to standard output as the tool does, in 256 KiB pieces.  It computes
 * nothing: what the tool costs beyond this is its own work.
 *
 *     floor CONSOLE_BYTES PLOT_BYTES < answers
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define PIECE (256 * 1024)

static char piece[PIECE];

static int write_bytes(FILE* out, unsigned long long count)
{
    while (count > 0) {
        size_t size = count < PIECE ? (size_t)count : PIECE;
        if (fwrite(piece, 1, size, out) != size)
            return 1;
        count -= size;
    }
    return fflush(out) != 0;
}

int main(int argc, char** argv)
{
    static char name[4096], answer[4096];
    if (argc != 3 || scanf("%4095s %4095s %4095s %4095s", name, answer, answer, answer) != 4)
        return 2;
    unsigned long long console_bytes = strtoull(argv[1], NULL, 10);
    unsigned long long plot_bytes = strtoull(argv[2], NULL, 10);
    FILE* data = fopen(name, "rb");
    if (data == NULL)
        return 1;
    setvbuf(data, NULL, _IONBF, 0);
    while (fread(piece, 1, PIECE, data) == PIECE)
        ;
    fclose(data);

    /* A plot-like filling of as much of the piece as is written: blanks, an
       axis, a line break. */
    unsigned long long most = console_bytes > plot_bytes ? console_bytes : plot_bytes;
    size_t filled = most < PIECE ? (size_t)most : PIECE;
    for (size_t i = 0; i < filled; ++i)
        piece[i] = i % 82 == 81 ? '\n' : i % 82 == 3 ? '|' : ' ';

    FILE* plot = fopen("lc.txt", "wb");
    if (plot == NULL)
        return 1;
    setvbuf(plot, NULL, _IONBF, 0);
    setvbuf(stdout, NULL, _IONBF, 0);
    int failed = write_bytes(plot, plot_bytes);
    failed |= fclose(plot) != 0;
    failed |= write_bytes(stdout, console_bytes);
    return failed;
}
