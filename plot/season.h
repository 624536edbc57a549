// A season's plot: every record of the table in one plot, the value against
// the Julian Date of its stamp (input/julian_date.h).
//
// The picture is a night's (plot/plot_picture.h) with the hour axis
// replaced by the JD axis: the same frame, value axis, labels, half ticks,
// point rows and drawing order.  JD bottom is the floor of the earliest JD
// and JD top the floor of the latest plus one; a record's column is
//     trunc((JD - bottom) * (columns - 4) / (top - bottom) + 4.5)
// in double precision, so that any span of days spreads over the width.
// The axis has a "+" tick on each whole JD day that is a multiple of the
// step, the smallest of 1, 2, 5, 10, 20, 50, 100... days whose labels keep
// a blank between them; a label is the last digits of its day, as many as
// tell the ticks apart and at least two, ending under its tick.  When no
// step leaves two labels apart and none has a single tick in the span, the
// JD bottom alone is labelled.
//
// On the console: "\nY max=%d min=%d / JD max=%d min=%d\n\n" (value top and
// bottom, JD top and bottom), the plot's lines and "jd=%d-%d\n" (bottom,
// top).  In the plot file: "\r\n\r\njd=%d-%d n=%d\r\n" (the number of
// records), then the lines, the last marked " (JD)".
#pragma once

#include <cstdint>

#include "common/output_stream.h"
#include "input/observation_table.h"
#include "plot/night_range.h"
#include "plot/plot_grid.h"
#include "plot/plot_picture.h"
#include "plot/render.h"

// Records whose stamp is not a real date, taken out of a season: their
// number and the first season_skips_named of them.
constexpr int season_skips_named = 10;

struct SkippedRecord {
    int position;                      // among the records read, counted from 1
    char stamp[stamp_bytes_kept + 1];  // the stamp's first bytes, NUL-ended
};

struct SkippedRecords {
    int count;
    SkippedRecord named[season_skips_named];
};

// Keeps in the table, in their order, only those of its `count` records
// whose stamp is a real date, each one's Julian Date in `julian` at its new
// place; the others go to `skipped`.  Returns the records kept.
int keep_dated_records(ObservationTable& table, int count, double* julian, SkippedRecords& skipped);

struct SeasonRange {
    NightRange values;  // the value extremes and bounds of all records
    std::int32_t jd_top, jd_bottom;
    int count;
};

// The range of records 0..count-1 (count above 0) at Julian Dates `julian`.
SeasonRange compute_season_range(const ObservationTable& table, int count, const double* julian);

// The time scale of the JD axis from `jd_bottom` to `jd_top` on a plot
// whose last column is `columns`.
TimeScale season_time_scale(std::int32_t jd_bottom, std::int32_t jd_top, int columns);

// The column of a point, or a tick, at `jd`: trunc() of the position above,
// or -1 when it lies outside the grid.
int season_column(double jd, std::int32_t jd_bottom, std::int32_t jd_top, int columns);

struct JdAxis {
    std::int64_t step;        // days from one tick to the next
    int digits;               // the last digits of a day its label shows
    std::int64_t first_tick;  // the day of the first tick
    int tick_count;
};

// The ticks and labels of the JD axis from `bottom` to `top` (top above
// bottom) on a plot whose last column is `columns`.
JdAxis choose_jd_axis(std::int32_t bottom, std::int32_t top, int columns);

// The season's picture: its JD labels each a label of `digits` characters
// ending at its tick's column, and its records' points at their JDs.
void make_season_picture(PlotPicture& picture, const PlotSettings& settings,
                         const ObservationTable& table, const SeasonRange& season,
                         const double* julian);

// The picture of records 0..count-1 (count above 0) made in `picture`, and
// its range line and blocks written to the console and the plot file
// (plot/render.h), painted in `grid` and laid out in `rendered`.
void plot_season(const ObservationTable& table, int count, const double* julian,
                 const PlotSettings& settings, PlotPicture& picture, PlotGrid& grid,
                 RenderedPlot& rendered, OutputStream& console, OutputStream& plot_file);
