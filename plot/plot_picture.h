// The picture of one plot: what the plot shows, worked out once from the
// records and read by every renderer (plot/render.h writes it as text).
//
// A plot is a frame of cells, column 0 the left edge and row 0 the bottom
// line, inside the raster of grid_size x grid_size cells that every plot
// fits in.  The value axis is vertical and its values grow downward: larger
// values are fainter.  The time axis is horizontal: the hours of the night,
// or for a season the Julian Date (plot/season.h).  The picture holds the
// frame and where its axes are, each axis's bounds, labels and ticks, and
// one point per record, listed in the order they are drawn: where two points
// fall on one cell, the later one shows.  A label's character outside the
// raster keeps its place in the picture and is not drawn; a point's
// coordinate outside it is -1, and the point is not drawn.
//
// A night's picture: value v = top..bottom labelled on row
// (top - v) * row scale + first_value_row, with a half-step tick between
// two labels when the row scale is 4 or more; hour h = bottom..top labelled
// in columns c and c + 1, c = (h - bottom) * column scale + the column
// before the first point column, shown as h - 9 in UT, its tick above the
// second character.  Both scales are the cells beside the labels divided by
// the span, truncated (a span of 0 taken as 1).  A point's cell is its
// position rounded to the nearest, in double precision.  The fainter-than
// estimates of a table that has any are drawn first, so that an estimate
// covers one on the same cell.  Labels that no cell could show (beyond the
// raster, or sharing one place with a later label) are left out.
#pragma once

#include <cstdint>

#include "common/run_settings.h"
#include "input/observation_table.h"
#include "plot/night_range.h"

// What a plot is asked for: the operator's axis answers and the hours' zone.
struct PlotSettings {
    int rows;             // the top row: a plot has rows + 1 lines (min_rows..max_rows)
    int columns;          // the last column: a line has columns + 1 cells (min_columns..)
    bool universal_time;  // label the hours in UT instead of JST
};

constexpr int grid_size = 80;  // the raster's columns, and rows in each column

// Every row and column a plot can have lies inside the raster.
static_assert(max_rows < grid_size && max_columns < grid_size);

// The layout that every plot shares: the bottom row holds the time axis's
// labels and the row above it the axis; the value rows start above that.
// The left two columns hold the value labels and the fourth the value axis;
// the points start right of it, in the fifth column.
constexpr int hour_label_row = 0;
constexpr int hour_axis_row = 1;
constexpr int first_value_row = 2;
constexpr int value_label_column = 0;
constexpr int value_axis_column = 3;
constexpr int first_point_column = 4;

struct PictureFrame {
    int rows;                // the top row
    int columns;             // the last column
    int value_axis_column;   // "|" from first_value_row up to rows
    int first_value_row;     // the row of the value axis's top (faintest) value
    int value_label_column;  // a value label's first character
    int time_axis_row;       // "-" from first_point_column to columns
    int time_label_row;
    int first_point_column;
};

// How the time axis is labelled, which also names it.
enum class TimeAxis { hours_jst, hours_ut, julian_date };

// The longest label: a JD day's last digits (see plot/season.h), at most
// ten for any span of int32 days.
constexpr int label_text_size = 10;

struct PictureLabel {
    std::int64_t number;  // the value, the hour as shown (UT or JST), or the JD day
    int column, row;      // the cell of its first character; the others follow rightward
    int length;
    char text[label_text_size];  // the characters as the plot shows them
};

// A "+" on an axis: at a label, or half way between two value labels.
struct PictureTick {
    int column, row;
    bool half;
};

struct PictureAxis {
    std::int32_t top, bottom;  // the bounds the range line shows
    PictureLabel labels[grid_size];
    int label_count;
    PictureTick ticks[2 * grid_size];  // the labels' ticks, then the half ticks
    int tick_count;
};

// Where a time lies on the time axis: at column
//     (time - bottom) * cells / span + first_point_column
// whose cell is that plus a half, truncated.  A night's scale is whole
// columns an hour (span 1); a season's spreads its span over the width.
struct TimeScale {
    std::int32_t bottom;
    double cells;
    double span;
};

enum class PointMark : std::uint8_t { estimate, fainter_than };

// Laid out in 24 bytes: a season's picture holds a point for every record.
struct PicturePoint {
    double time;  // the hour of the night, or the Julian Date
    float value;
    int record;  // its index in the table
    // Its cell, each -1 where that coordinate lies outside the raster.
    std::int16_t column;
    std::int16_t row;
    PointMark mark;
};
static_assert(sizeof(PicturePoint) <= 24);

struct PlotPicture {
    PictureFrame frame;
    TimeAxis time;
    int night_key;           // a night's key; 0 in a season's picture
    std::int64_t row_scale;  // rows a value unit
    TimeScale time_scale;
    PictureAxis value_axis;
    PictureAxis time_axis;
    PicturePoint points[observation_max_records];  // one per record, in drawing order
    int point_count;
};

// The label characters of v: '0' + v / 10 and '0' + v % 10 (truncating
// division, the remainder with the sign of v), taken modulo 256.  For
// 0 <= v <= 99 these are the two decimal digits.
char tens_digit_char(std::int64_t v);
char units_digit_char(std::int64_t v);

// The picture of the night's records, night.first..night.last.
void make_night_picture(PlotPicture& picture, const PlotSettings& settings,
                        const ObservationTable& table, const NightRange& night);

// The steps of a night's picture that a season's (plot/season.h) shares.
// The frame and empty axes, for a time axis of this kind:
void start_picture(PlotPicture& picture, const PlotSettings& settings, TimeAxis time);
// Rows a value unit: the rows above the axis divided by the value span.
std::int64_t value_row_scale(const PlotSettings& settings, const NightRange& night);
// The value axis's bounds, labels, ticks and half ticks, at `row_scale`:
void add_value_axis(PlotPicture& picture, const NightRange& night, std::int64_t row_scale);
// A tick, and a label of `length` characters: both added to `axis`.
void add_tick(PictureAxis& axis, int column, int row, bool half);
PictureLabel& add_label(PictureAxis& axis, std::int64_t number, int column, int row, int length);
// The cell of a coordinate, truncated toward zero, or -1 when it lies
// outside the raster (NaN included):
int point_cell(double position);
// The cell column of `time`, or -1 outside the raster:
int time_column(const TimeScale& scale, double time);
// The points of records first..last, at times[index - first], in drawing
// order; the picture's value axis and scales must be set.
void add_points(PlotPicture& picture, const ObservationTable& table, int first, int last,
                const double* times);
