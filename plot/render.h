// A night's grid as text, on the console and in the plot file "lc.txt".
//
// Both show rows + 1 lines, row `rows` first, each of columns + 1 cells with
// trailing blanks kept.  The console block ends with the night key and a
// blank ("%d ", no line break: the next range line starts with one).  The
// file block starts with "\n\ndate=%d n=%d\n" and marks its last line with
// " (UT)" or " (JST)".  Plot file lines always end with CR LF; console lines
// end with "\n", which the console turns into the platform's line break.
//
// render_night_plot() transposes the grid once into the rendering's own
// PlotText (transpose_plot_grid) and copies both blocks from its lines.
#pragma once

#include <cstddef>

#include "common/output_stream.h"
#include "common/run_settings.h"
#include "plot/plot_grid.h"

// The grid's cells as lines of text, row by row: cell (column, row) is
// text[row * grid_size + column].
struct PlotText {
    char text[grid_size * grid_size];
};

// The longest end of a plot line: " (JST)" and CR LF.
constexpr std::size_t longest_line_end = 8;

// The most a plot's lines take of an OutputStream's buffer at once: every
// line with its end, and one grid row more, since rows are copied whole.
// A stream that receives plots needs a buffer at least this large.
constexpr std::size_t plot_block_room = (max_rows + 1) * (max_columns + 1 + longest_line_end) +
                                        grid_size;

// One night's grid, its key and its number of records: the console block,
// then the file block.
void render_night_plot(OutputStream& console, OutputStream& plot_file, const PlotGrid& grid,
                       const RunSettings& settings, int night_key, int records);

// The steps of render_night_plot().
void transpose_plot_grid(const PlotGrid& grid, const RunSettings& settings, PlotText& plot);
void render_plot_to_console(OutputStream& console, const PlotText& plot,
                            const RunSettings& settings, int night_key);
void render_plot_to_file(OutputStream& plot_file, const PlotText& plot, const RunSettings& settings,
                         int night_key, int records);
