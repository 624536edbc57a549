// A night's grid as text, on the console and in the plot file "lc.txt".
//
// Both show rows + 1 lines, row `rows` first, each of columns + 1 cells with
// trailing blanks kept.  The console block ends with the night key and a
// blank ("%d ", no line break: the next range line starts with one).  The
// file block starts with "\n\ndate=%d n=%d\n" and marks its last line with
// " (UT)" or " (JST)".  Plot file lines always end with CR LF; console lines
// end with "\n", which the console turns into the platform's line break.
#pragma once

#include "common/output_stream.h"
#include "driver/run_settings.h"
#include "plot/plot_grid.h"

void render_plot_to_console(OutputStream& console, const PlotGrid& grid,
                            const RunSettings& settings, int night_key);
void render_plot_to_file(OutputStream& plot_file, const PlotGrid& grid,
                         const RunSettings& settings, int night_key, int records);
