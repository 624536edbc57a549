// A night's grid as text, on the console and in the plot file "lc.txt".
//
// Both show rows + 1 lines, row `rows` first, each of columns + 1 cells with
// trailing blanks kept.  The console block ends with the night key and a
// blank ("%d ", no line break: the next range line starts with one).  The
// file block starts with "\n\ndate=%d n=%d\n" and marks its last line with
// " (UT)" or " (JST)".  Plot file lines always end with CR LF; console lines
// end with "\n", which the console turns into the platform's line break.
//
// The rendering keeps both blocks of the last night it rendered, in a
// RenderedNight of the caller's.  The grid is drawn once for each night
// rendered, with the settings it is rendered for, so the grid's last
// drawing but one is the one the blocks show.  When that was for the same
// settings, the drawing undid only its marks (see draw_night_plot()), and
// only the cells that either drawing marked can differ: only those are
// patched.  Otherwise both blocks are made again from the whole grid.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/output_stream.h"
#include "common/run_settings.h"
#include "plot/plot_grid.h"

// The longest end of a plot line: " (JST)" and CR LF.
constexpr std::size_t longest_line_end = 8;

// The largest block: every line with the longest end.  Streams that receive
// plots are given buffers at least this large, so that a block goes out in
// one write or two.
constexpr std::size_t plot_block_size = (max_rows + 1) * (max_columns + 1 + longest_line_end);

// Both blocks of the last night rendered, what they were made for, and the
// marks of the drawing they show.  It starts zeroed, as the grid does.
struct RenderedNight {
    char console[plot_block_size];
    char file[plot_block_size];
    std::size_t console_size;
    std::size_t file_size;
    int rows;  // 0 before the first night
    int columns;
    bool universal_time;
    std::uint16_t drawn[max_drawn_cells];
    int drawn_count;
};

// One night's grid, its key and its number of records: the console block,
// then the file block.  `last_night` holds the night rendered before, from
// the same grid, and then this one.
void render_night_plot(OutputStream& console, OutputStream& plot_file, const PlotGrid& grid,
                       const RunSettings& settings, RenderedNight& last_night, int night_key,
                       int records);

// The steps of render_night_plot(), on a RenderedNight of the caller's.
// Both blocks from the whole grid, for these settings:
void render_whole_grid(RenderedNight& night, const PlotGrid& grid, const RunSettings& settings);
// The cells either the grid's drawing or the one before it marked, copied
// into the blocks, which show the drawing before it:
void patch_drawn_cells(RenderedNight& night, const PlotGrid& grid);
void write_night_plot(OutputStream& console, OutputStream& plot_file, const RenderedNight& night,
                      int night_key, int records);

// A season's grid (plot/season.h), laid out whole as a night's: the console
// block and "jd=BOTTOM-TOP\n", then in the plot file
// "\r\n\r\njd=BOTTOM-TOP n=RECORDS\r\n" and the block, its last line marked
// " (JD)".
void render_season_plot(OutputStream& console, OutputStream& plot_file, const PlotGrid& grid,
                        const RunSettings& settings, int jd_bottom, int jd_top, int records);
