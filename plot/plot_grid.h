// The character raster of one night's plot.
//
// PlotGrid holds 80 columns of 80 one-byte cells, stored column by column:
// cell (column, row) is cells[column * 80 + row]; column 0 is the left edge
// and row 0 the bottom line.  draw_night_plot() overwrites the whole grid,
// each step over the earlier ones:
//   blanks; "|" in column 3, rows 2..rows; "-" in row 1, columns 4..columns;
//   value labels v = top..bottom on row (top - v) * row scale + 2 (two digit
//   characters in columns 0-1, "+" in column 3); half-step "+" ticks between
//   them when the row scale is 4 or more; hour labels h = bottom..top at
//   column c = (h - bottom) * column scale + 3 (digits in c and c + 1, "+" on
//   the axis at c + 1), shown as h - 9 in UT; "*" for each record.
// The row scale is (rows - 2) / value span and the column scale
// (columns - 4) / hour span, integer divisions with a span of 0 taken as 1.
// A cell that falls outside the grid is not written, and a label loop skips
// labels that land outside the grid or under a later label, so a night costs
// the same however wide its spans are.
#pragma once

#include <cstdint>

#include "driver/run_settings.h"
#include "input/observation_table.h"

constexpr int grid_size = 80;  // columns, and rows in each column

struct PlotGrid {
    char cells[grid_size * grid_size];
};

struct NightRange;

// The label characters of v: '0' + v / 10 and '0' + v % 10 (truncating
// division, the remainder with the sign of v), taken modulo 256.  For
// 0 <= v <= 99 these are the two decimal digits.
char tens_digit_char(std::int64_t v);
char units_digit_char(std::int64_t v);

void draw_night_plot(PlotGrid& grid, const RunSettings& settings, const ObservationTable& table,
                     const NightRange& night);
