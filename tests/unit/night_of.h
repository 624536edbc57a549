// A night's range made by hand for the plot tests: records 0..records-1
// and the axis bounds given, the extremes left 0.
#pragma once

#include <cstdint>

#include "plot/night_range.h"

inline NightRange night_of(std::int32_t value_top, std::int32_t value_bottom, std::int32_t hour_top,
                           std::int32_t hour_bottom, int records = 0)
{
    NightRange night{};
    night.first = 0;
    night.last = records - 1;
    night.value_top = value_top;
    night.value_bottom = value_bottom;
    night.hour_top = hour_top;
    night.hour_bottom = hour_bottom;
    return night;
}
