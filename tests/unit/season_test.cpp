/*
 * Tests the day axis and the season plot by working out the expected result a second time and
 * comparing it with what season.h gives. The axis tests call choose_jd_axis() alone, first on
 * fixed cases and then on random ranges. The plot tests fill the shared table and the array of
 * Julian dates beside it, take the range, make the picture, paint it and compare the grid cell by
 * cell. The last test runs plot_season() whole and compares the bytes of both outputs. The table,
 * grids and streams keep their contents from one test to the next, so a test must set every field
 * it depends on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "plot/season.h"

namespace {

ObservationTable table;
PlotGrid grid, night_grid;
PlotPicture picture;
RenderedPlot rendered;
// Runs parallel to the table: julian[i] is the moment of record i, so the two must be filled and
// shortened together.
double julian[observation_capacity];
OutputStream out, file_out;
char buffer[1 << 14], file_buffer[1 << 14];

PlotSettings settings_for(int rows, int columns)
{
    // Zeroed first, so the settings not named here, universal_time among them, are off.
    PlotSettings settings{};
    settings.rows = rows;
    settings.columns = columns;
    return settings;
}

// The test counts columns and rows in int, as the plot's formulas do; the
// grid and the strings are indexed in size_t.
std::size_t offset(int position)
{
    return static_cast<std::size_t>(position);
}

std::size_t index_of(int column, int row)
{
    return cell_index(offset(column), offset(row));
}

char cell(const PlotGrid& of, int column, int row)
{
    return of.cells[index_of(column, row)];
}

// One range of days and plot width with the axis expected for it. Both ends can carry a tick:
// 2457990 to 2457991 at 78 columns has two.
struct AxisCase {
    std::int32_t bottom, top;
    int columns;
    JdAxis axis;  // step, digits, first tick, ticks
};

// The days share columns - 4 columns. Over 200 days at 78 columns a step of 10 is 3.7 columns, so
// some ticks are only 3 apart, while three digits and a blank need 4; the step becomes 20, with 11
// ticks from 2458000 to 2458200.
TEST(JdAxis, TheSmallestRoundStepWhoseLabelsStayApart)
{
    const AxisCase cases[] = {
        {2457990, 2457991, 78, {1, 2, 2457990, 2}},  // one night: both ends
        {2457990, 2457991, 40, {1, 2, 2457990, 2}},
        {2457990, 2457991, 4, {2, 2, 2457990, 1}},    // no width: one tick
        {2457991, 2457994, 4, {1, 2, 2457991, 1}},    // no round step has one: the bottom
        {2457990, 2458000, 78, {1, 2, 2457990, 11}},  // 7.4 columns a day
        {2457990, 2458000, 40, {1, 2, 2457990, 11}},  // 3.6 a day
        {2457990, 2458000, 20, {2, 2, 2457990, 6}},   // 1.6 a day
        {2457990, 2458051, 78, {5, 2, 2457990, 13}},  // two months
        {2457990, 2458051, 40, {10, 2, 2457990, 7}},
        {2458000, 2458200, 78, {20, 3, 2458000, 11}},  // 200 days: three digits
        {2458000, 2458200, 40, {50, 3, 2458000, 5}},
        {2458097, 2458140, 78, {2, 2, 2458098, 22}},    // 1.7 a day
        {2458097, 2458140, 40, {5, 2, 2458100, 9}},     // across a hundred: 00 after 95
        {2457000, 2458461, 78, {100, 4, 2457000, 15}},  // four years
        {2451545, 2451546, 79, {1, 2, 2451545, 2}},
    };
    for (const AxisCase& c : cases) {
        JdAxis axis = choose_jd_axis(c.bottom, c.top, c.columns);
        std::string name = std::to_string(c.bottom) + "-" + std::to_string(c.top) + " at " +
                           std::to_string(c.columns);
        EXPECT_EQ(axis.step, c.axis.step) << name;
        EXPECT_EQ(axis.digits, c.axis.digits) << name;
        EXPECT_EQ(axis.first_tick, c.axis.first_tick) << name;
        EXPECT_EQ(axis.tick_count, c.axis.tick_count) << name;
    }
}

// Checks the rule from both sides on random ranges: the chosen labels must fit and differ, and
// each smaller round step must fail. Choosing too wide a step therefore fails the test just as too
// narrow a one does.
TEST(JdAxis, LabelsNeverTouchAndASmallerStepWouldMakeThemTouch)
{
    // Must stay in ascending order: the loop over it stops at the first step that is not below the
    // chosen one.
    static const std::int64_t steps[] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000};
    // The seed is fixed and the draws are reduced with % alone, so a failing trial comes back on
    // every run.
    std::mt19937 random(20170825);
    for (int trial = 0; trial < 2000; ++trial) {
        std::int32_t bottom = 2450000 + static_cast<std::int32_t>(random() % 10000);
        std::int32_t top = bottom + 1 +
                           static_cast<std::int32_t>(random() % (trial % 4 == 0 ? 3000 : 300));
        // From 4 to 79 columns. At 4 the days have no width and every tick falls in the same
        // column.
        int columns = 4 + static_cast<int>(random() % 76);
        JdAxis axis = choose_jd_axis(bottom, top, columns);
        ASSERT_GE(axis.tick_count, 1);
        ASSERT_GE(axis.first_tick, bottom);
        ASSERT_LE(axis.first_tick + (axis.tick_count - 1) * axis.step, top);
        // Each label ends under its tick and keeps a blank before the next.
        int before = -100;
        // A label of d digits starts d - 1 columns left of its tick. Column before + 1 has to stay
        // blank, so the start may be before + 2 at the earliest; the -100 lets the first label
        // pass.
        for (int k = 0; k < axis.tick_count; ++k) {
            int column = season_column(static_cast<double>(axis.first_tick + k * axis.step), bottom,
                                       top, columns);
            ASSERT_GE(column - axis.digits + 1, before + 2)
                << bottom << " " << top << " " << columns;
            before = column;
        }
        // The labels tell the ticks apart.
        if (axis.tick_count > 1) {
            // Labels show only the last digits of a day, so two ticks 10^digits days apart would
            // read alike. The whole span of ticks has to be shorter than that.
            std::int64_t power = 1;
            for (int d = 0; d < axis.digits; ++d)
                power *= 10;
            ASSERT_LT((axis.tick_count - 1) * axis.step, power);
        }
        // No smaller round step has labels that stay apart: each has two
        // ticks closer than its labels need.
        for (std::int64_t step : steps) {
            if (step >= axis.step)
                break;
            // The multiples of the step nearest the ends, inside the range: for 2457991 to 2458003
            // and a step of 5 they are 2457995 and 2458000.
            std::int64_t first = (bottom + step - 1) / step * step;
            std::int64_t last = top / step * step;
            // A smaller step with a single tick could not touch anything and would have been the
            // right choice, so it must have two or more.
            ASSERT_LT(first, last) << "a step of " << step << " has one tick";
            // Two digits at least, and one more for each power of ten from 100 that the span
            // reaches: 99 days need 2, 200 days need 3.
            int digits = 2;
            for (std::int64_t power = 100; last - first >= power; power *= 10)
                ++digits;
            bool touch = false;
            for (std::int64_t day = first; day < last && !touch; day += step)
                touch = season_column(static_cast<double>(day + step), bottom, top, columns) -
                            season_column(static_cast<double>(day), bottom, top, columns) <
                        digits + 1;
            ASSERT_TRUE(touch) << bottom << " " << top << " " << columns << " step " << step;
        }
    }
}

// Fills the table with `count` records at random moments of `days` days from
// JD `start`, values from 9 to 15, every fifth a fainter-than when `fainter`.
void fill_random_season(std::mt19937& random, int count, double start, double days, bool fainter)
{
    std::uniform_real_distribution<double> moment(0.0, days);
    std::uniform_real_distribution<float> value(9.0f, 15.0f);
    // The count is kept in step with the flags and starts again at 0, since the table still holds
    // the previous trial's records.
    table.fainter_count = 0;
    for (int i = 0; i < count; ++i) {
        julian[i] = start + moment(random);
        table.value[i] = value(random);
        table.fainter[i] = fainter && i % 5 == 0;
        table.fainter_count += table.fainter[i] ? 1 : 0;
        // One night and one hour for all records, so that compute_night_range() can later take the
        // whole table as a single night and only the values matter.
        table.night_key[i] = 825.0f;
        table.hour[i] = 21.0f;
    }
}

// Repeats the plot's formulas here and compares every cell in four parts: the value axis against a
// night's picture, then the points, the axis line and the labels.
TEST(SeasonPlot, EveryCellFollowsTheRule)
{
    std::mt19937 random(4242);
    for (int trial = 0; trial < 60; ++trial) {
        int count = 1 + static_cast<int>(random() % 300);
        // The start is a whole JD, so 0.3 days stay within one day and give the narrowest range,
        // top = bottom + 1. The other lengths give ranges of months and of over a year.
        double days = trial % 3 == 0 ? 0.3 : trial % 3 == 1 ? 60.0 : 400.0;
        fill_random_season(random, count, 2457900.0 + static_cast<double>(random() % 1000), days,
                           trial % 2 == 0);
        PlotSettings settings = settings_for(5 + static_cast<int>(random() % 74),
                                             10 + static_cast<int>(random() % 70));
        SeasonRange season = compute_season_range(table, count, julian);
        double earliest = julian[0], latest = julian[0];
        for (int i = 0; i < count; ++i) {
            earliest = std::min(earliest, julian[i]);
            latest = std::max(latest, julian[i]);
        }
        ASSERT_EQ(season.jd_bottom, static_cast<std::int32_t>(std::floor(earliest)));
        // One past the last whole day even when the latest moment is itself whole, so top - bottom
        // is at least 1 and can be divided by.
        ASSERT_EQ(season.jd_top, static_cast<std::int32_t>(std::floor(latest)) + 1);
        make_season_picture(picture, settings, table, season, julian);
        paint_picture(grid, picture);

        // The value axis, its labels and ticks: a night's over the same values.
        NightRange night = compute_night_range(table, 0, count - 1);
        ASSERT_EQ(season.values.value_top, night.value_top);
        ASSERT_EQ(season.values.value_bottom, night.value_bottom);
        // With last before first the night has no records, and night_grid gets the axes alone.
        night.last = -1;  // no points
        make_night_picture(picture, settings, table, night);
        paint_picture(night_grid, picture);
        for (int column = 0; column < first_point_column; ++column)
            for (int row = hour_axis_row + 1; row <= settings.rows; ++row)
                ASSERT_EQ(cell(grid, column, row), cell(night_grid, column, row));

        // The points: what the formula gives each, an estimate over a fainter-than.
        std::string expected(grid_size * grid_size, ' ');
        // Whole rows per unit of value, rounded down: 6 rows over values 11 to 13 give (6 - 2) / 2
        // = 2. Few rows over a wide span give 0, as 5 rows over a span of 6 do, and then every
        // point lands in row 2.
        int row_scale = (settings.rows - 2) / std::max(1, night.value_top - night.value_bottom);
        // Pass 0 places the fainter-thans and pass 1 the estimates, so a '*' replaces a 'v' in the
        // same cell.
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 0; i < count; ++i) {
                if (table.fainter[i] != (pass == 0))
                    continue;
                int column = static_cast<int>((julian[i] - season.jd_bottom) *
                                                  (settings.columns - 4) /
                                                  (season.jd_top - season.jd_bottom) +
                                              4.5);
                int row = static_cast<int>(
                    (night.value_top - static_cast<double>(table.value[i])) * row_scale + 2.5);
                if (row <= settings.rows)
                    expected[index_of(column, row)] = table.fainter[i] ? 'v' : '*';
            }
        for (int column = first_point_column; column <= settings.columns; ++column)
            for (int row = hour_axis_row + 1; row <= settings.rows; ++row)
                ASSERT_EQ(cell(grid, column, row), expected[index_of(column, row)])
                    << "trial " << trial << " column " << column << " row " << row;

        // The JD axis: "-" but at the ticks, each label the last digits of its day.
        JdAxis axis = choose_jd_axis(season.jd_bottom, season.jd_top, settings.columns);
        // One longer than settings.columns, because columns run from 0 to settings.columns
        // inclusive.
        std::string axis_line(offset(settings.columns + 1), ' ');
        std::string label_line(offset(settings.columns + 1), ' ');
        for (int column = first_point_column; column <= settings.columns; ++column)
            axis_line[offset(column)] = '-';
        for (int k = 0; k < axis.tick_count; ++k) {
            std::int64_t day = axis.first_tick + k * axis.step;
            int column = static_cast<int>(static_cast<double>(day - season.jd_bottom) *
                                              (settings.columns - 4.0) /
                                              (season.jd_top - season.jd_bottom) +
                                          4.5);
            axis_line[offset(column)] = '+';
            std::string digits = std::to_string(day);
            digits = digits.substr(digits.size() - offset(axis.digits));
            // The label is set so that its last digit stands under the tick; digits that would
            // fall left of column 0 are dropped.
            for (int d = 0; d < axis.digits; ++d)
                if (column - axis.digits + 1 + d >= 0)
                    label_line[offset(column - axis.digits + 1 + d)] = digits[offset(d)];
        }
        // Starts at column 0, left of the axis, so a stray character there is caught too.
        for (int column = 0; column <= settings.columns; ++column) {
            ASSERT_EQ(cell(grid, column, hour_axis_row), axis_line[offset(column)]) << column;
            ASSERT_EQ(cell(grid, column, hour_label_row), label_line[offset(column)]) << column;
        }
    }
}

// Two stamps name no real date: 2017 has no 29 February, and "2017" stops at the year. Hour 33 on
// 31 December is accepted and means 09:00 the next day, in JST, which is 0h UT on 1 January, JD
// 2458119.5.
TEST(SeasonPlot, RecordsWithoutARealDateAreTakenOut)
{
    const char* stamps[] = {"201708252010", "201702290000", "201708260230", "2017", "201712313300"};
    const float values[] = {11.0f, 12.0f, 13.0f, 14.0f, 15.0f};
    for (int i = 0; i < 5; ++i) {
        // Zero-filled, so the bytes copied after a short stamp are zeros and not leftovers.
        char field[32] = {};
        std::strcpy(field, stamps[i]);
        std::memcpy(table.stamp[i], field, stamp_bytes_kept);
        table.value[i] = values[i];
        // Only the last record is flagged. It moves from place 4 to place 2, which shows whether
        // the flag travels with its value.
        table.fainter[i] = i == 4;
    }
    SkippedRecords skipped{};
    ASSERT_EQ(keep_dated_records(table, 5, julian, skipped), 3);
    EXPECT_EQ(table.value[0], 11.0f);
    EXPECT_EQ(table.value[1], 13.0f);
    EXPECT_EQ(table.value[2], 15.0f);
    EXPECT_TRUE(table.fainter[2]);
    // 20:10 JST is 11:10 UT, 50 minutes before the next JD begins at noon: 2457990 + 139/144. The
    // tolerance of 1e-7 day is about 0.009 seconds.
    EXPECT_NEAR(julian[0], 353950699.0 / 144.0, 1e-7);
    EXPECT_NEAR(julian[1], 2457991.229166667, 1e-7);  // 2017-08-25 17:30 UT
    EXPECT_NEAR(julian[2], 2458119.5, 1e-7);
    ASSERT_EQ(skipped.count, 2);
    // Positions count from 1 in the order before removal, so the second and fourth records are 2
    // and 4.
    EXPECT_EQ(skipped.named[0].position, 2);
    EXPECT_STREQ(skipped.named[0].stamp, "201702290000");
    EXPECT_EQ(skipped.named[1].position, 4);
    EXPECT_STREQ(skipped.named[1].stamp, "2017");
}

// The first record is in column 0.96 + 4.5 = 5.46, cut to 5, and row (13 - 11.2) * 2 + 2.5 = 6.1,
// cut to 6, the top row. The records are in order of time but not of value, so swapped axes would
// show.
TEST(SeasonPlot, TheRangeLineTheBlocksAndTheirKeys)
{
    const double moments[] = {2457990.96, 2458001.5, 2458005.25};
    const float values[] = {11.2f, 12.9f, 12.0f};
    for (int i = 0; i < 3; ++i) {
        julian[i] = moments[i];
        table.value[i] = values[i];
        table.fainter[i] = false;
    }
    table.fainter_count = 0;
    // 16 days over 16 columns: a tick every 5 days, the labels 5 apart.
    PlotSettings settings = settings_for(6, 20);
    // No file stands behind either stream, so the text stays in the buffers, where the test reads
    // it.
    output_start(out, nullptr, buffer, sizeof buffer);
    output_start(file_out, nullptr, file_buffer, sizeof file_buffer);
    plot_season(table, 3, julian, settings, picture, grid, rendered, out, file_out);
    EXPECT_EQ(std::string(out.bytes, out.length),
              "\nY max=13 min=11 / JD max=2458006 min=2457990\n\n"
              "11 + *               \n"
              "   |                 \n"
              "12 +               * \n"
              "   |                 \n"
              "13 +            *    \n"
              "    +----+----+----+-\n"
              "   90   95   00   05 \n"
              "jd=2457990-2458006\n");
    // The file's block has CR LF line ends, its key and record count before the plot, and "(JD)"
    // after the labels; the range line goes to the other output alone.
    EXPECT_EQ(std::string(file_out.bytes, file_out.length), "\r\n\r\njd=2457990-2458006 n=3\r\n"
                                                            "11 + *               \r\n"
                                                            "   |                 \r\n"
                                                            "12 +               * \r\n"
                                                            "   |                 \r\n"
                                                            "13 +            *    \r\n"
                                                            "    +----+----+----+-\r\n"
                                                            "   90   95   00   05  (JD)\r\n");
}

}  // namespace
