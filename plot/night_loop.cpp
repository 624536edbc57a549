#include "plot/night_loop.h"

#include "plot/night_range.h"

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
                 PlotGrid& grid, OutputStream& console, OutputStream& plot_file)
{
    for (int first = 0; first < count;) {
        int last = find_night(table, first, count);
        NightRange night = compute_night_range(table, first, last);
        write_range_line(console, night);
        draw_night_plot(grid, settings, table, night);
        int key = truncate_saturated(table.night_key[first]);
        render_night_plot(console, plot_file, grid, settings, key, last - first + 1);
        first = last + 1;
    }
}
