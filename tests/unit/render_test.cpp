#include <gtest/gtest.h>

#include <string>

#include "plot/render.h"

namespace {

PlotGrid grid;
PlotText plot;
OutputStream out;
char buffer[1 << 14];

// Rows `rows` down to 0 read across the columns one cell at a time.
std::string lines_of(const RunSettings& settings, const char* line_break, const char* last_end)
{
    std::string text;
    for (int row = settings.rows; row >= 0; --row) {
        for (int column = 0; column <= settings.columns; ++column)
            text += grid.cells[column * grid_size + row];
        text += row > 0 ? line_break : last_end;
    }
    return text;
}

std::string rendered()
{
    return std::string(out.bytes, out.length);
}

TEST(Render, EveryShapeOfPlotReadsTheGridRowByRow)
{
    // Every cell different from its neighbours, so that a misplaced cell shows.
    for (int i = 0; i < grid_size * grid_size; ++i)
        grid.cells[i] = static_cast<char>(33 + (i * 7 + i / grid_size * 13) % 94);
    for (int top_row : {2, 3, 7, 8, 9, 15, 16, 17, 40, 78, 79})
        for (int columns : {4, 5, 7, 8, 9, 15, 16, 63, 64, 65, 78, 79})
            for (bool universal_time : {false, true}) {
                RunSettings settings{};
                settings.rows = top_row;
                settings.columns = columns;
                settings.universal_time = universal_time;
                transpose_plot_grid(grid, settings, plot);
                output_start(out, nullptr, buffer, sizeof buffer);  // one block: never written out
                render_plot_to_console(out, plot, settings, 825);
                ASSERT_EQ(rendered(), lines_of(settings, "\n", "\n") + "825 ")
                    << top_row << " x " << columns;
                output_start(out, nullptr, buffer, sizeof buffer);
                render_plot_to_file(out, plot, settings, -3, 4999);
                ASSERT_EQ(rendered(), "\r\n\r\ndate=-3 n=4999\r\n" +
                                          lines_of(settings, "\r\n",
                                                   universal_time ? " (UT)\r\n" : " (JST)\r\n"))
                    << top_row << " x " << columns;
            }
}

}  // namespace
