// Nights and their axis ranges.
//
// A night is a run of consecutive records with the same night key; the table
// is never sorted, so a key that comes back later starts a new night.  A
// night's range holds the extremes of its hours and values and the integer
// axis bounds made from them: top = trunc(max + 1), bottom = trunc(min).
#pragma once

#include <cstdint>

#include "input/observation_table.h"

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

// The index of the last record of the night that starts at `first`; the
// scan never passes the last of the `count` records, so every record read
// belongs to exactly one night, whatever its key (0 included).
int find_night(const ObservationTable& table, int first, int count);

// The extremes and bounds of records first..last.
NightRange compute_night_range(const ObservationTable& table, int first, int last);
