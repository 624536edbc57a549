/*
 * Cuts the table into runs of equal night keys and finishes each run's output before the next
 * reuses the same picture, grid and blocks.
 */
#include "plot/night_loop.h"

#include "plot/night_range.h"

void plot_nights(const ObservationTable& table, int count, const PlotSettings& settings,
                 PlotPicture& picture, PlotGrid& grid, RenderedPlot& rendered,
                 OutputStream& console, OutputStream& plot_file)
{
    for (int first = 0; first < count;) {
        int last = find_night(table, first, count);
        make_night_picture(picture, settings, table, compute_night_range(table, first, last));
        write_range_line(console, picture);
        render_plot(console, plot_file, picture, grid, rendered);
        // `last` is inclusive: after a night of records 0..4 the next starts at 5.
        first = last + 1;
    }
}
