// The character raster of one night's plot.
//
// PlotGrid holds 80 columns of 80 one-byte cells, stored column by column;
// column 0 is the left edge and row 0 the bottom line.  draw_night_plot()
// leaves the whole grid holding the night's axes, value and hour labels and
// their ticks, and one "*" per record, or "v" for a fainter-than estimate
// (the star lay at or below it on the value axis, which runs downward),
// which an estimate's "*" on the same cell hides.  A cell that would fall
// outside the grid is not written.
//
// Beside the cells the grid lists the marks its last drawing put (labels,
// ticks and points): the next drawing for the same rows and columns blanks
// only those instead of the whole grid, and the rendering patches only them
// and the marks before them.  A grid starts zeroed (static, or `PlotGrid{}`).
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/run_settings.h"
#include "input/observation_table.h"
#include "plot/night_range.h"

constexpr int grid_size = 80;  // columns, and rows in each column

// The plot's layout in the grid, which every plot shares: the bottom row
// holds the horizontal axis's labels and the row above it the axis; the
// points start right of the vertical axis, in the fifth column.
constexpr int hour_label_row = 0;
constexpr int hour_axis_row = 1;
constexpr int first_point_column = 4;

// Every row and column a plot can have lies inside the grid.
static_assert(max_rows < grid_size && max_columns < grid_size);

// The most marks one drawing puts: at most one value label and one hour
// label per cell of their axes, two characters and a tick each, a half-step
// tick per cell of the value axis, and a point per record.
constexpr int max_drawn_cells = 3 * grid_size + grid_size + 3 * grid_size + observation_max_records;

struct PlotGrid {
    char cells[grid_size * grid_size];
    // The index in `cells` of every mark the last drawing put, in drawing
    // order, a cell as often as it was drawn on.  Every other cell is blank
    // or the axis.
    std::uint16_t drawn[max_drawn_cells];
    int drawn_count;
    // The rows and columns of the last drawing, 0 before the first.
    int drawn_rows;
    int drawn_columns;
};
static_assert(grid_size * grid_size <= 65536, "a cell's index fits drawn[]");

// The index of cell (column, row) in PlotGrid::cells.
constexpr std::size_t cell_index(std::size_t column, std::size_t row)
{
    return column * grid_size + row;
}

// The label characters of v: '0' + v / 10 and '0' + v % 10 (truncating
// division, the remainder with the sign of v), taken modulo 256.  For
// 0 <= v <= 99 these are the two decimal digits.
char tens_digit_char(std::int64_t v);
char units_digit_char(std::int64_t v);

void draw_night_plot(PlotGrid& grid, const RunSettings& settings, const ObservationTable& table,
                     const NightRange& night);

// The steps of a night's drawing that a season's plot (plot/season.h)
// shares, whose horizontal axis is the Julian Date instead of the hour.
// The blank grid with its axes, the earlier drawing's marks undone:
void clear_grid(PlotGrid& grid, const RunSettings& settings);
// A mark on cell (column, row), left out when that lies outside the grid:
void put_cell(PlotGrid& grid, std::int64_t column, std::int64_t row, char mark);
// Rows a value unit: the rows above the axis divided by the value span.
std::int64_t value_row_scale(const RunSettings& settings, const NightRange& night);
// The value labels, their ticks and half ticks of the night's value range:
void draw_value_labels(PlotGrid& grid, const NightRange& night, std::int64_t row_scale);
// The row of a point of `value`, rounded to the nearest, or -1 outside the
// grid:
int value_point_row(const NightRange& night, double value, std::int64_t row_scale);
// The grid's cell of a coordinate, truncated toward zero, or -1 when it lies
// outside the grid (NaN included):
int point_cell(double position);
// The points of records first..last at the cells `cell_of` gives them, in
// the table's order, the fainter-than marks first (see draw_night_plot()).
// `cell_of` holds a cell index, or -1, for each of them, counted from
// `first`.
void draw_point_marks(PlotGrid& grid, const ObservationTable& table, int first, int last,
                      const int* cell_of);
