// Nights and their axis ranges, and the loop that plots them.
//
// A night is a run of consecutive records with the same night key; the table
// is never sorted, so a key that comes back later starts a new night.  Every
// record read belongs to exactly one night, whatever its key (0 included).
//
// A night's range holds the extremes of its hours and values, found from
// starting points -99 (maxima) and 99 (minima), and integer axis bounds:
// top = trunc(max + 1), bottom = trunc(min), truncated toward zero and held
// within the signed 32-bit range.
#pragma once

#include <cstdint>

#include "common/output_stream.h"
#include "driver/run_settings.h"
#include "input/observation_table.h"
#include "plot/plot_grid.h"
#include "plot/render.h"

struct NightRange {
    int first;  // index of the night's first record
    int last;   // index of its last record (inclusive)
    float hour_max, hour_min;
    float value_max, value_min;
    std::int32_t hour_top, hour_bottom;
    std::int32_t value_top, value_bottom;
};

// `x` truncated toward zero, saturated to the int32 range (NaN gives 0).
std::int32_t truncate_saturated(double x);

// Index of the last record of the night that starts at `first`; the scan
// never passes the last of the `count` records.
int find_night(const ObservationTable& table, int first, int count);

NightRange compute_night_range(const ObservationTable& table, int first, int last);

// For each night of the `count` records, in table order: the range line
// "\nY max=%d min=%d / X max=%d min=%d\n\n" on the console, then the plot
// drawn into `grid` and rendered to the console and to the plot file.
void plot_nights(const ObservationTable& table, int count, const RunSettings& settings,
                 PlotGrid& grid, PlotRows& rows, OutputStream& console, OutputStream& plot_file);
