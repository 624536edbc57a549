// A plot's picture (plot/plot_picture.h) as text, on the console and in the
// plot file "lc.txt".
//
// The range line goes to the console before the plot: "\nY max=%d min=%d /
// X max=%d min=%d\n\n" (value top and bottom, then hour top and bottom), or
// with "JD" for "X" for a season (JD top and bottom).  Both blocks show
// rows + 1 lines, row `rows` first, each of columns + 1 cells with trailing
// blanks kept.  A night's console block ends with its key and a blank ("%d
// ", no line break: the next range line starts with one), a season's with
// "jd=BOTTOM-TOP\n".  The file block starts with "\r\n\r\n", the block's
// name ("date=KEY" or "jd=BOTTOM-TOP"), " n=RECORDS\r\n", and marks its last
// line with " (JST)", " (UT)" or " (JD)".  Plot file lines always end with
// CR LF; console lines end with "\n", which the console turns into the
// platform's line break.
//
// The picture is painted into a raster (plot/plot_grid.h) that the blocks
// are read from.  The rendering keeps both blocks of the last plot it
// rendered, in a RenderedPlot of the caller's.  The raster is painted once
// for each plot rendered, so its last painting but one is the one the
// blocks show.  When that was for the same frame and time axis, the
// painting undid only its marks, and only the cells that either painting
// marked can differ: only those are patched.  Otherwise both blocks are made
// again from the whole raster.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/output_stream.h"
#include "common/run_settings.h"
#include "plot/plot_grid.h"
#include "plot/plot_picture.h"

// The longest end of a plot line: " (JST)" and CR LF.
constexpr std::size_t longest_line_end = 8;

// The largest block: every line with the longest end.  Streams that receive
// plots are given buffers at least this large, so that a block goes out in
// one write or two.
constexpr std::size_t plot_block_size = (max_rows + 1) * (max_columns + 1 + longest_line_end);

// Both blocks of the last plot rendered, what they were made for, and the
// marks of the painting they show.  It starts zeroed, as the raster does.
struct RenderedPlot {
    char console[plot_block_size];
    char file[plot_block_size];
    std::size_t console_size;
    std::size_t file_size;
    int rows;  // 0 before the first plot
    int columns;
    TimeAxis time;
    std::uint16_t drawn[max_drawn_cells];
    int drawn_count;
};

// The picture's range line, on the console.
void write_range_line(OutputStream& console, const PlotPicture& picture);

// The picture painted into `grid`, then the console block and the file
// block.  `last_plot` holds the plot rendered before, from the same grid,
// and then this one.
void render_plot(OutputStream& console, OutputStream& plot_file, const PlotPicture& picture,
                 PlotGrid& grid, RenderedPlot& last_plot);

// The steps of render_plot(), on a RenderedPlot of the caller's.
// Both blocks from the whole grid, for the picture's frame and time axis:
void render_whole_grid(RenderedPlot& plot, const PlotGrid& grid, const PlotPicture& picture);
// The cells either the grid's painting or the one before it marked, copied
// into the blocks, which show the painting before it:
void patch_drawn_cells(RenderedPlot& plot, const PlotGrid& grid);
// The blocks and their key, name and record count (the picture's points):
void write_plot_blocks(OutputStream& console, OutputStream& plot_file, const RenderedPlot& plot,
                       const PlotPicture& picture);
