// The character raster of one plot, painted from its picture
// (plot/plot_picture.h) for the text renderer.
//
// PlotGrid holds grid_size columns of grid_size one-byte cells, stored
// column by column; column 0 is the left edge and row 0 the bottom line.
// paint_picture() leaves the whole grid holding the picture's axes, its
// labels and ticks, and its points in their order: "*" for an estimate, "v"
// for a fainter-than estimate (the star lay at or below it on the value
// axis, which runs downward).  A cell that would fall outside the grid is
// not written.
//
// Beside the cells the grid lists the marks its last painting put (labels,
// ticks and points): the next painting for the same rows and columns blanks
// only those instead of the whole grid, and the rendering patches only them
// and the marks before them.  A grid starts zeroed (static, or `PlotGrid{}`).
#pragma once

#include <cstddef>
#include <cstdint>

#include "plot/plot_picture.h"

// The most marks one painting puts: at most one value label and one time
// label per cell of their axes, two characters and a tick each, a half-step
// tick per cell of the value axis, and a point per record.
constexpr int max_drawn_cells = 3 * grid_size + grid_size + 3 * grid_size + observation_max_records;

struct PlotGrid {
    char cells[grid_size * grid_size];
    // The index in `cells` of every mark the last painting put, in painting
    // order, a cell as often as it was painted on.  Every other cell is blank
    // or the axis.
    std::uint16_t drawn[max_drawn_cells];
    int drawn_count;
    // The rows and columns of the last painting, 0 before the first.
    int drawn_rows;
    int drawn_columns;
};
static_assert(grid_size * grid_size <= 65536, "a cell's index fits drawn[]");

// The index of cell (column, row) in PlotGrid::cells.
constexpr std::size_t cell_index(std::size_t column, std::size_t row)
{
    return column * grid_size + row;
}

// The character of a point's mark.
char point_mark_char(PointMark mark);

void paint_picture(PlotGrid& grid, const PlotPicture& picture);

// The steps of paint_picture().
// The blank grid with the frame's axes, the earlier painting's marks undone:
void clear_grid(PlotGrid& grid, const PictureFrame& frame);
// A mark on cell (column, row), left out when that lies outside the grid:
void put_cell(PlotGrid& grid, std::int64_t column, std::int64_t row, char mark);
