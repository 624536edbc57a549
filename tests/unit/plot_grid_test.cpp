#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "plot/plot_grid.h"
#include "night_of.h"

namespace {

ObservationTable table;
PlotGrid grid;
PlotPicture picture;

PlotSettings settings_for(int rows, int columns, bool universal_time = false)
{
    PlotSettings settings{};
    settings.rows = rows;
    settings.columns = columns;
    settings.universal_time = universal_time;
    return settings;
}

// The night's picture, painted into `into`.
void paint_night(PlotGrid& into, const PlotSettings& settings, const NightRange& night)
{
    make_night_picture(picture, settings, table, night);
    paint_picture(into, picture);
}

// Rows `rows` down to 0 of columns 0..columns, as text lines.
std::vector<std::string> lines_of(const PlotSettings& settings)
{
    std::vector<std::string> lines;
    for (int row = settings.rows; row >= 0; --row) {
        std::string line;
        for (int column = 0; column <= settings.columns; ++column)
            line += grid.cells[column * grid_size + row];
        lines.push_back(line);
    }
    return lines;
}

TEST(PlotGrid, DrawsTheExampleNight)
{
    const float hours[] = {20.5f, 21.0f, 25.75f};
    const float values[] = {12.9f, 11.2f, 12.5f};
    for (int i = 0; i < 3; ++i) {
        table.hour[i] = hours[i];
        table.value[i] = values[i];
    }
    PlotSettings settings = settings_for(10, 20);
    paint_night(grid, settings, night_of(13, 11, 26, 20, 3));
    // clang-format off
    std::vector<std::string> expected = {
        "11 +                 ",
        "   |  *              ",
        "   +                 ",
        "   |                 ",
        "12 +                 ",
        "   |                 ",
        "   +            *    ",
        "   |                 ",
        "13 + *               ",
        "    +-+-+-+-+-+-+----",
        "   20212223242526    ",
    };
    // clang-format on
    EXPECT_EQ(lines_of(settings), expected);

    settings.universal_time = true;
    paint_night(grid, settings, night_of(13, 11, 26, 20, 3));
    EXPECT_EQ(lines_of(settings).back(), "   11121314151617    ");
}

TEST(PlotGrid, LabelsStackWhereAScaleLeavesNoRoom)
{
    // Column scale 1: each label's second digit is overwritten by the next
    // label's first; hour 26 keeps both digits.
    PlotSettings narrow = settings_for(4, 10);
    paint_night(grid, narrow, night_of(13, 12, 26, 20));
    EXPECT_EQ(lines_of(narrow).back(), "   22222226");
    EXPECT_EQ(lines_of(narrow)[3], "    +++++++");

    // Column scale 0 and row scale 0: everything lands on one place, and the
    // last label drawn (hour top, value bottom) remains.
    PlotSettings tiny = settings_for(2, 4);
    paint_night(grid, tiny, night_of(13, 11, 26, 20));
    EXPECT_EQ(lines_of(tiny), (std::vector<std::string>{"11 + ", "    +", "   26"}));
}

TEST(PlotGrid, HalfStepTicksNeedARowScaleOfFour)
{
    PlotSettings three = settings_for(8, 6);
    // clang-format off
    paint_night(grid, three, night_of(13, 11, 22, 21));
    EXPECT_EQ(lines_of(three), (std::vector<std::string>{
                                   "11 +   ", "   |   ", "   |   ", "12 +   ", "   |   ",
                                   "   |   ", "13 +   ", "    +-+", "   2122"}));
    PlotSettings four = settings_for(10, 6);
    paint_night(grid, four, night_of(13, 11, 22, 21));
    EXPECT_EQ(lines_of(four), (std::vector<std::string>{
                                  "11 +   ", "   |   ", "   +   ", "   |   ", "12 +   ",
                                  "   |   ", "   +   ", "   |   ", "13 +   ", "    +-+",
                                  "   2122"}));
    // clang-format on
}

TEST(PlotGrid, LabelCharactersBeyondTwoDigits)
{
    // clang-format off
    struct { std::int64_t v; char tens, units; } cases[] = {
        {7, '0', '7'}, {99, '9', '9'}, {100, ':', '0'}, {-1, '0', '/'},
        {-15, '/', '+'}, {2560, '0', '0'}, {-2560, '0', '0'},
    };
    // clang-format on
    for (const auto& c : cases) {
        EXPECT_EQ(tens_digit_char(c.v), c.tens) << c.v;
        EXPECT_EQ(units_digit_char(c.v), c.units) << c.v;
    }
}

// The raster as the rules read, one label at a time over the whole span,
// with every cell outside the grid skipped.
void put(PlotGrid& g, std::int64_t column, std::int64_t row, char mark)
{
    if (column >= 0 && column < grid_size && row >= 0 && row < grid_size)
        g.cells[column * grid_size + row] = mark;
}

void draw_by_the_rules(PlotGrid& g, const PlotSettings& s, const NightRange& n)
{
    std::memset(g.cells, ' ', sizeof g.cells);
    std::int64_t value_span = std::int64_t{n.value_top} - n.value_bottom;
    std::int64_t hour_span = std::int64_t{n.hour_top} - n.hour_bottom;
    std::int64_t row_scale = (s.rows - 2) / (value_span == 0 ? 1 : value_span);
    std::int64_t column_scale = (s.columns - 4) / (hour_span == 0 ? 1 : hour_span);
    for (int row = 2; row <= s.rows; ++row)
        put(g, 3, row, '|');
    for (int column = 4; column <= s.columns; ++column)
        put(g, column, 1, '-');
    for (std::int64_t v = n.value_top; v >= n.value_bottom; --v) {
        std::int64_t r = (n.value_top - v) * row_scale + 2;
        put(g, 0, r, tens_digit_char(v));
        put(g, 1, r, units_digit_char(v));
        put(g, 3, r, '+');
    }
    if (row_scale >= 4)
        for (std::int64_t v = n.value_top; v >= std::int64_t{n.value_bottom} + 1; --v)
            put(g, 3, (n.value_top - v) * row_scale + row_scale / 2 + 2, '+');
    for (std::int64_t h = n.hour_bottom; h <= n.hour_top; ++h) {
        std::int64_t c = (h - n.hour_bottom) * column_scale + 3;
        std::int64_t shown = s.universal_time ? h - 9 : h;
        put(g, c + 1, 1, '+');
        put(g, c, 0, tens_digit_char(shown));
        put(g, c + 1, 0, units_digit_char(shown));
    }
}

TEST(PlotGrid, SkippingHiddenLabelsGivesTheSameGrid)
{
    PlotGrid expected;
    const int sizes[][2] = {{2, 4}, {3, 5}, {10, 20}, {40, 79}, {79, 79}, {79, 4}};
    const std::int32_t spans[] = {0, 1, 2, 3, 4, 5, 7, 13, 19, 38, 39, 76, 77, 78, 150};
    for (const auto& size : sizes)
        for (std::int32_t value_span : spans)
            for (std::int32_t hour_span : spans)
                for (std::int32_t base : {-120, -5, 0, 11}) {
                    PlotSettings s = settings_for(size[0], size[1], base == 11);
                    NightRange n = night_of(base + value_span, base, base + hour_span, base);
                    paint_night(grid, s, n);
                    draw_by_the_rules(expected, s, n);
                    ASSERT_EQ(std::memcmp(grid.cells, expected.cells, sizeof grid.cells), 0)
                        << "rows " << s.rows << " columns " << s.columns << " value span "
                        << value_span << " hour span " << hour_span << " base " << base;
                }
}

// A grid drawn night after night, blanking only the last night's marks,
// holds what a grid drawn from nothing holds, and lists every cell that is
// neither blank nor the axis.
TEST(PlotGrid, ANightDrawnOverTheLastIsDrawnAsAlone)
{
    static PlotGrid alone;
    for (int i = 0; i < 40; ++i) {
        table.hour[i] = 17.0f + 0.3f * static_cast<float>(i);
        table.value[i] = 9.0f + 0.17f * static_cast<float>(i % 23);
    }
    // clang-format off
    const struct { int rows, columns, first, last; std::int32_t span; } nights[] = {
        {20, 40, 0, 39, 7}, {20, 40, 3, 3, 1}, {20, 40, 10, 30, 3}, {20, 40, 0, 0, 0},
        {20, 40, 0, 39, 150}, {79, 79, 0, 39, 7}, {79, 79, 5, 6, 2}, {2, 4, 0, 39, 7},
        {2, 4, 1, 1, 1}, {20, 40, 0, 39, 7},
    };
    // clang-format on
    for (const auto& n : nights) {
        PlotSettings s = settings_for(n.rows, n.columns);
        NightRange night = night_of(12 + n.span, 12, 18 + n.span, 18, n.last + 1);
        night.first = n.first;
        paint_night(grid, s, night);
        alone = PlotGrid{};
        paint_night(alone, s, night);
        ASSERT_EQ(std::memcmp(grid.cells, alone.cells, sizeof grid.cells), 0)
            << n.rows << " x " << n.columns << " records " << n.first << ".." << n.last;
        std::vector<bool> listed(grid_size * grid_size);
        for (int i = 0; i < grid.drawn_count; ++i)
            listed[grid.drawn[i]] = true;
        // The blank grid with its axes, which needs no list.
        std::memset(alone.cells, ' ', sizeof alone.cells);
        for (int row = 2; row <= s.rows; ++row)
            put(alone, 3, row, '|');
        for (int column = 4; column <= s.columns; ++column)
            put(alone, column, 1, '-');
        for (int i = 0; i < grid_size * grid_size; ++i)
            ASSERT_TRUE(grid.cells[i] == alone.cells[i] || listed[static_cast<std::size_t>(i)])
                << "cell " << i;
    }
}

TEST(PlotGrid, HugeNumbersStayInsideTheGrid)
{
    // Saturated bounds make spans of four billion and both scales 0: one value
    // label (the bottom) and one hour label (the top) remain, and every point
    // lands on the cell where the two axes' first places meet.
    const float hours[] = {-3.0e10f, 1.0e20f, 21.0f};
    const float values[] = {1.0e21f, -1.0e21f, 12.0f};
    for (int i = 0; i < 3; ++i) {
        table.hour[i] = hours[i];
        table.value[i] = values[i];
    }
    NightRange night = compute_night_range(table, 0, 2);
    PlotSettings s = settings_for(79, 79);
    paint_night(grid, s, night);
    std::vector<std::string> lines = lines_of(s);
    std::string value_label = {tens_digit_char(INT32_MIN), units_digit_char(INT32_MIN)};
    std::string hour_label = {tens_digit_char(INT32_MAX), units_digit_char(INT32_MAX)};
    EXPECT_EQ(lines[77].substr(0, 6), value_label + " +* ");
    EXPECT_EQ(lines[78].substr(0, 6), "    +-");
    EXPECT_EQ(lines[79].substr(0, 6), "   " + hour_label + " ");
    int stars = 0;
    for (char cell : grid.cells)
        stars += cell == '*';
    EXPECT_EQ(stars, 1);
}

TEST(PlotGrid, FainterThanEstimatesAreDrawnAsVUnderTheEstimates)
{
    // Estimates at 12 (21 h) and 12.5 (23 h); fainter-thans at 13 (22 h), and
    // on the estimates' cells, before and after them in the table: the
    // estimate's "*" stays on a cell that both fall on, whatever their order.
    // clang-format off
    struct { float hour; float value; bool fainter; } records[] = {
        {21.0f, 12.0f, true}, {21.0f, 12.0f, false}, {22.0f, 13.0f, true},
        {23.0f, 12.5f, false}, {23.0f, 12.5f, true},
    };
    std::vector<std::string> expected = {
        "12 +*            ",
        "   |             ",
        "   +        *    ",
        "   |             ",
        "13 +    v        ",
        "    +---+---+---+",
        "   21  22  23  24",
    };
    // clang-format on
    for (int i = 0; i < 5; ++i) {
        table.hour[i] = records[i].hour;
        table.value[i] = records[i].value;
        table.fainter[i] = records[i].fainter;
    }
    table.fainter_count = 3;
    PlotSettings settings = settings_for(6, 16);
    paint_night(grid, settings, night_of(13, 12, 24, 21, 5));
    EXPECT_EQ(lines_of(settings), expected);
    std::string cells(grid.cells, sizeof grid.cells);
    EXPECT_EQ(std::count(cells.begin(), cells.end(), '*'), 2);
    EXPECT_EQ(std::count(cells.begin(), cells.end(), 'v'), 1);

    // Without fainter-thans in the table the flags are not read: every
    // record is a "*".
    table.fainter_count = 0;
    paint_night(grid, settings, night_of(13, 12, 24, 21, 5));
    expected[4] = "13 +    *        ";
    EXPECT_EQ(lines_of(settings), expected);
}

}  // namespace
