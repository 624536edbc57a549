// A night's grid as text, on the console and in the plot file "lc.txt".
//
// Both show rows + 1 lines, row `rows` first, each of columns + 1 cells with
// trailing blanks kept.  The console block ends with the night key and a
// blank ("%d ", no line break: the next range line starts with one).  The
// file block starts with "\n\ndate=%d n=%d\n" and marks its last line with
// " (UT)" or " (JST)".  Plot file lines always end with CR LF; console lines
// end with "\n", which the console turns into the platform's line break.
//
// The grid is turned into rows once per night (turn_plot_grid), and both
// blocks are copied from those rows.
#pragma once

#include "common/output_stream.h"
#include "driver/run_settings.h"
#include "plot/plot_grid.h"

// The grid's cells row by row: cell (column, row) is text[row * grid_size + column].
struct PlotRows {
    char text[grid_size * grid_size];
};

void turn_plot_grid(const PlotGrid& grid, const RunSettings& settings, PlotRows& rows);

void render_plot_to_console(OutputStream& console, const PlotRows& rows,
                            const RunSettings& settings, int night_key);
void render_plot_to_file(OutputStream& plot_file, const PlotRows& rows,
                         const RunSettings& settings, int night_key, int records);
