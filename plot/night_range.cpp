#include "plot/night_range.h"

#include <limits>

std::int32_t truncate_saturated(double x)
{
    constexpr double limit = 2147483648.0;  // 2^31
    if (!(x == x))
        return 0;
    if (x >= limit)
        return std::numeric_limits<std::int32_t>::max();
    if (x <= -limit - 1.0)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(x);
}

int find_night(const ObservationTable& table, int first, int count)
{
    int next = first;
    while (next < count && table.night_key[next] == table.night_key[first])
        ++next;
    return next - 1;
}

NightRange compute_night_range(const ObservationTable& table, int first, int last)
{
    // The extremes start at -99 (maxima) and 99 (minima): a night whose
    // values all exceed 99 keeps 99 as its minimum.
    NightRange night{first, last, -99.0f, 99.0f, -99.0f, 99.0f, 0, 0, 0, 0};
    for (int index = first; index <= last; ++index) {
        float hour = table.hour[index];
        float value = table.value[index];
        if (hour > night.hour_max)
            night.hour_max = hour;
        if (hour < night.hour_min)
            night.hour_min = hour;
        if (value > night.value_max)
            night.value_max = value;
        if (value < night.value_min)
            night.value_min = value;
    }
    // The 1 is added in double, so a maximum too large for a float step
    // still gains its unit before truncation.
    night.hour_top = truncate_saturated(static_cast<double>(night.hour_max) + 1.0);
    night.hour_bottom = truncate_saturated(night.hour_min);
    night.value_top = truncate_saturated(static_cast<double>(night.value_max) + 1.0);
    night.value_bottom = truncate_saturated(night.value_min);
    return night;
}
