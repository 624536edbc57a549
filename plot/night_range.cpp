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

static void write_range_line(OutputStream& console, const NightRange& night)
{
    output_text(console, "\nY max=");
    output_int(console, night.value_top);
    output_text(console, " min=");
    output_int(console, night.value_bottom);
    output_text(console, " / X max=");
    output_int(console, night.hour_top);
    output_text(console, " min=");
    output_int(console, night.hour_bottom);
    output_text(console, "\n\n");
}

void plot_nights(const ObservationTable& table, int count, const RunSettings& settings,
                 PlotGrid& grid, PlotRows& rows, OutputStream& console, OutputStream& plot_file)
{
    for (int first = 0; first < count;) {
        int last = find_night(table, first, count);
        NightRange night = compute_night_range(table, first, last);
        write_range_line(console, night);
        draw_night_plot(grid, settings, table, night);
        int key = truncate_saturated(table.night_key[first]);
        turn_plot_grid(grid, settings, rows);
        render_plot_to_console(console, rows, settings, key);
        render_plot_to_file(plot_file, rows, settings, key, last - first + 1);
        first = last + 1;
    }
}
