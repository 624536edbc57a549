// A night's grid as text, on the console and in the plot file "lc.txt".
//
// Both show rows + 1 lines, row `rows` first, each of columns + 1 cells with
// trailing blanks kept.  The console block ends with the night key and a
// blank ("%d ", no line break: the next range line starts with one).  The
// file block starts with "\n\ndate=%d n=%d\n" and marks its last line with
// " (UT)" or " (JST)".  Plot file lines always end with CR LF; console lines
// end with "\n", which the console turns into the platform's line break.
//
// The grid is transposed into rows once per night (transpose_plot_grid), and
// both blocks are copied from those rows.
#pragma once

#include <cstddef>

#include "common/output_stream.h"
#include "common/run_settings.h"
#include "plot/plot_grid.h"

// The grid's cells row by row: cell (column, row) is text[row * grid_size + column].
struct PlotRows {
    char text[grid_size * grid_size];
};

// The longest end of a plot line: " (JST)" and CR LF.
constexpr std::size_t longest_line_end = 8;

// The most a plot's lines take of an OutputStream's buffer at once: every
// line with its end, and one grid row more, since rows are copied whole.
// A stream that receives plots needs a buffer at least this large.
constexpr std::size_t plot_block_room =
    (max_rows + 1) * (max_columns + 1 + longest_line_end) + grid_size;

void transpose_plot_grid(const PlotGrid& grid, const RunSettings& settings, PlotRows& rows);

void render_plot_to_console(OutputStream& console, const PlotRows& rows,
                            const RunSettings& settings, int night_key);
void render_plot_to_file(OutputStream& plot_file, const PlotRows& rows,
                         const RunSettings& settings, int night_key, int records);
