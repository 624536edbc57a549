#include <gtest/gtest.h>

#include <string>

#include "plot/render.h"

namespace {

PlotGrid grid;
PlotPicture picture;
RenderedPlot night, last_night;
ObservationTable table;
OutputStream out, file_out;
char buffer[1 << 14], file_buffer[1 << 14];

// Rows `rows` down to 0 read across the columns one cell at a time.
std::string lines_of(const PlotSettings& settings, const char* line_break, const char* last_end)
{
    std::string text;
    for (int row = settings.rows; row >= 0; --row) {
        for (int column = 0; column <= settings.columns; ++column)
            text += grid.cells[column * grid_size + row];
        text += row > 0 ? line_break : last_end;
    }
    return text;
}

std::string rendered(const OutputStream& stream)
{
    return std::string(stream.bytes, stream.length);
}

PlotSettings settings_for(int rows, int columns, bool universal_time)
{
    PlotSettings settings{};
    settings.rows = rows;
    settings.columns = columns;
    settings.universal_time = universal_time;
    return settings;
}

// Both outputs of one night, compared with the grid read row by row.
void expect_outputs_read_the_grid(const PlotSettings& settings, int key, int records)
{
    ASSERT_EQ(rendered(out), lines_of(settings, "\n", "\n") + std::to_string(key) + " ");
    ASSERT_EQ(rendered(file_out),
              "\r\n\r\ndate=" + std::to_string(key) + " n=" + std::to_string(records) + "\r\n" +
                  lines_of(settings, "\r\n", settings.universal_time ? " (UT)\r\n" : " (JST)\r\n"));
}

TEST(Render, EveryShapeOfPlotReadsTheGridRowByRow)
{
    // Every cell different from its neighbours, so that a misplaced cell shows.
    for (int i = 0; i < grid_size * grid_size; ++i)
        grid.cells[i] = static_cast<char>(33 + (i * 7 + i / grid_size * 13) % 94);
    for (int top_row : {2, 3, 7, 8, 9, 15, 16, 17, 40, 78, 79})
        for (int columns : {4, 5, 7, 8, 9, 15, 16, 63, 64, 65, 78, 79})
            for (bool universal_time : {false, true}) {
                PlotSettings settings = settings_for(top_row, columns, universal_time);
                start_picture(picture, settings,
                              universal_time ? TimeAxis::hours_ut : TimeAxis::hours_jst);
                picture.night_key = -3;
                picture.point_count = 4999;
                render_whole_grid(night, grid, picture);
                output_start(out, nullptr, buffer, sizeof buffer);  // one block: never written out
                output_start(file_out, nullptr, file_buffer, sizeof file_buffer);
                write_plot_blocks(out, file_out, night, picture);
                ASSERT_NO_FATAL_FAILURE(expect_outputs_read_the_grid(settings, -3, 4999))
                    << top_row << " x " << columns;
            }
}

// Nights of one record each, or of many, over a few nights of changing
// spans, sizes and hour labels (UT or not): each patched night reads as its
// whole grid does.
TEST(Render, PatchedNightsReadTheirGrids)
{
    // Records on a slope and off the grid (below the first hour, above the
    // top value), and a night whose labels stack on one place.
    for (int i = 0; i < 60; ++i) {
        table.hour[i] = 18.0f + 0.25f * static_cast<float>(i % 40);
        table.value[i] = 9.5f + 0.1f * static_cast<float>(i);
        table.night_key[i] = 825.0f;
    }
    struct Case {
        int rows, columns, first, last;
        std::int32_t value_top, value_bottom, hour_top, hour_bottom;
        bool other_hours;  // UT where the run is not, and the other way round
    };
    // clang-format off
    const Case cases[] = {
        {20, 40, 0, 0, 10, 9, 19, 18, false},   {20, 40, 1, 1, 10, 9, 19, 18, false},
        {20, 40, 2, 30, 13, 9, 27, 18, false},  {20, 40, 31, 31, 13, 12, 27, 26, false},
        {20, 40, 32, 59, 16, 11, 28, 20, false}, {20, 40, 5, 5, 0, 0, 0, 0, false},
        {20, 40, 6, 6, 10, -150, 99, -40, false}, {20, 40, 7, 7, 10, 9, 19, 18, false},
        {20, 40, 7, 7, 10, 9, 19, 18, true},    {20, 40, 8, 8, 10, 9, 19, 18, false},
        {79, 79, 0, 59, 16, 9, 28, 18, false},  {79, 79, 3, 3, 10, 9, 19, 18, false},
        {2, 4, 0, 59, 16, 9, 28, 18, false},    {2, 4, 4, 4, 10, 9, 19, 18, false},
    };
    // clang-format on
    for (bool universal_time : {false, true})
        for (const Case& c : cases) {
            PlotSettings settings = settings_for(c.rows, c.columns,
                                                 universal_time != c.other_hours);
            NightRange range{};
            range.first = c.first;
            range.last = c.last;
            range.value_top = c.value_top;
            range.value_bottom = c.value_bottom;
            range.hour_top = c.hour_top;
            range.hour_bottom = c.hour_bottom;
            make_night_picture(picture, settings, table, range);
            output_start(out, nullptr, buffer, sizeof buffer);
            output_start(file_out, nullptr, file_buffer, sizeof file_buffer);
            render_plot(out, file_out, picture, grid, last_night);
            ASSERT_NO_FATAL_FAILURE(
                expect_outputs_read_the_grid(settings, 825, c.last - c.first + 1))
                << c.rows << " x " << c.columns << " records " << c.first << ".." << c.last;
        }
}

}  // namespace
