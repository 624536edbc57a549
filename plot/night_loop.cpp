#include "plot/night_loop.h"

#include "plot/night_range.h"

// Built whole and written at once: one piece of output, not nine.
static void write_range_line(OutputStream& console, const NightRange& night)
{
    char line[28 + 4 * int_text_size];  // its text and four numbers
    char* place = append_text(line, "\nY max=");
    place = append_int(place, night.value_top);
    place = append_text(place, " min=");
    place = append_int(place, night.value_bottom);
    place = append_text(place, " / X max=");
    place = append_int(place, night.hour_top);
    place = append_text(place, " min=");
    place = append_int(place, night.hour_bottom);
    place = append_text(place, "\n\n");
    output_bytes(console, line, static_cast<std::size_t>(place - line));
}

void plot_nights(const ObservationTable& table, int count, const RunSettings& settings,
                 PlotGrid& grid, RenderedNight& rendered, OutputStream& console,
                 OutputStream& plot_file)
{
    for (int first = 0; first < count;) {
        int last = find_night(table, first, count);
        NightRange night = compute_night_range(table, first, last);
        write_range_line(console, night);
        draw_night_plot(grid, settings, table, night);
        int key = truncate_saturated(table.night_key[first]);
        render_night_plot(console, plot_file, grid, settings, rendered, key, last - first + 1);
        first = last + 1;
    }
}
