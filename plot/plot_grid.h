// The character raster of one night's plot.
//
// PlotGrid holds 80 columns of 80 one-byte cells, stored column by column;
// column 0 is the left edge and row 0 the bottom line.  draw_night_plot()
// overwrites the whole grid with the night's axes, value and hour labels and
// their ticks, and one "*" per record.  A cell that would fall outside the
// grid is not written.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/run_settings.h"
#include "input/observation_table.h"
#include "plot/night_range.h"

constexpr int grid_size = 80;  // columns, and rows in each column

// Every row and column a plot can have lies inside the grid.
static_assert(max_rows < grid_size && max_columns < grid_size);

struct PlotGrid {
    char cells[grid_size * grid_size];
};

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
