/*
 * Checks the picture of a plot, the labels, ticks and points with their columns and rows, that
 * make_night_picture() and make_season_picture() work out before anything is painted. The axis and
 * point tests run through lists of cases: fill_table() loads the observations, a picture is built
 * for a given size and span, and expect_labels() and expect_ticks() compare its axes entry by
 * entry, order included. One test goes the other way, filling a picture by hand and painting it
 * with paint_picture(). Table, picture, grid and JD array live at file scope and carry over
 * between tests, so a test has to set what it reads before it builds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "plot/plot_grid.h"
#include "plot/plot_picture.h"
#include "plot/season.h"
#include "night_of.h"

namespace {

// fill_table() overwrites only the first records, so entries beyond them keep what an earlier test
// left. The count handed to night_of() or compute_season_range() is what keeps those out of a
// picture.
ObservationTable table;
PlotPicture picture;
PlotGrid grid;
// Runs parallel to the table, one JD per record index. It has to be double: near 2458000 a float
// moves in steps of 0.25, so 2457990.96 would become 2457991.
double julian[observation_capacity];

struct Record {
    float hour;  // or the index of a JD in a season's case
    float value;
    bool fainter;
};

// The table holds `records`, night key 825; it has fainter-thans when one
// of them is.
void fill_table(const std::vector<Record>& records)
{
    // The loop below only adds to the count, so one left over from an earlier case would have the
    // flags read where no record is a fainter-than.
    table.fainter_count = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        table.night_key[i] = 825.0f;
        table.hour[i] = records[i].hour;
        table.value[i] = records[i].value;
        table.fainter[i] = records[i].fainter;
        table.fainter_count += records[i].fainter ? 1 : 0;
    }
}

// The expected form of a PictureLabel. The column is that of the text's first character, and the
// number is the whole one even where the text shows only its last digits.
struct Label {
    std::int64_t number;
    int column, row;
    std::string text;
};

struct Tick {
    int column, row;
    bool half;
};

// Copies the labels into comparable values. The text is taken by its stored length, so no
// terminating zero is needed and a wrong length shows up as a different text.
std::vector<Label> labels_of(const PictureAxis& axis)
{
    std::vector<Label> labels;
    for (int i = 0; i < axis.label_count; ++i) {
        const PictureLabel& label = axis.labels[i];
        labels.push_back(Label{label.number, label.column, label.row,
                               std::string(label.text, static_cast<std::size_t>(label.length))});
    }
    return labels;
}

void expect_labels(const PictureAxis& axis, const std::vector<Label>& expected,
                   const std::string& name)
{
    std::vector<Label> labels = labels_of(axis);
    // Fatal, because the loop indexes both lists by the same i. It only returns from this helper,
    // which is why callers wrap the call in ASSERT_NO_FATAL_FAILURE to end the test as well.
    ASSERT_EQ(labels.size(), expected.size()) << name;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(labels[i].number, expected[i].number) << name << " label " << i;
        EXPECT_EQ(labels[i].column, expected[i].column) << name << " label " << i;
        EXPECT_EQ(labels[i].row, expected[i].row) << name << " label " << i;
        EXPECT_EQ(labels[i].text, expected[i].text) << name << " label " << i;
    }
}

void expect_ticks(const PictureAxis& axis, const std::vector<Tick>& expected,
                  const std::string& name)
{
    ASSERT_EQ(axis.tick_count, static_cast<int>(expected.size())) << name;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(axis.ticks[i].column, expected[i].column) << name << " tick " << i;
        EXPECT_EQ(axis.ticks[i].row, expected[i].row) << name << " tick " << i;
        EXPECT_EQ(axis.ticks[i].half, expected[i].half) << name << " tick " << i;
    }
}

TEST(PlotPicture, TheFrameAndWhereItsAxesAre)
{
    fill_table({{22.0f, 12.5f, false}});
    // The frame must come out the same for both settings; only the kind of time axis differs.
    for (bool universal_time : {false, true}) {
        make_night_picture(picture, PlotSettings{6, 16, universal_time}, table,
                           night_of(13, 12, 24, 21, 1));
        EXPECT_EQ(picture.frame.rows, 6);
        EXPECT_EQ(picture.frame.columns, 16);
        EXPECT_EQ(picture.frame.value_axis_column, 3);
        EXPECT_EQ(picture.frame.first_value_row, 2);
        EXPECT_EQ(picture.frame.value_label_column, 0);
        EXPECT_EQ(picture.frame.time_axis_row, 1);
        EXPECT_EQ(picture.frame.time_label_row, 0);
        EXPECT_EQ(picture.frame.first_point_column, 4);
        EXPECT_EQ(picture.time, universal_time ? TimeAxis::hours_ut : TimeAxis::hours_jst);
        EXPECT_EQ(picture.night_key, 825);
        // The top is the larger number, which is drawn on the lowest value row, so values grow
        // downward on the plot.
        EXPECT_EQ(picture.value_axis.top, 13);
        EXPECT_EQ(picture.value_axis.bottom, 12);
        // The span stays in JST hours even when the labels are in UT; the 9 hours are taken off
        // only when a label is made.
        EXPECT_EQ(picture.time_axis.top, 24);
        EXPECT_EQ(picture.time_axis.bottom, 21);
        EXPECT_EQ(picture.point_count, 1);
    }
}

// One value axis and what it must hold. The ticks are listed in the picture's order: first one for
// each label, from the top value to the bottom, then the half ticks.
struct ValueAxisCase {
    int rows;
    std::int32_t top, bottom;
    // Whole rows per unit of value, (rows - 2) / span in integer division: 10 rows over 13..11
    // give 8 / 2 = 4, and 79 rows over 160..10 give 77 / 150 = 0.
    std::int64_t row_scale;
    std::vector<Label> labels;
    std::vector<Tick> ticks;
};

TEST(PlotPicture, ValueLabelsRunDownwardWithHalfTicksFromFourRowsAUnit)
{
    // clang-format off
    const ValueAxisCase cases[] = {
        // 4 rows a unit: a half tick between each two labels, the faintest lowest.
        {10, 13, 11, 4, {{13, 0, 2, "13"}, {12, 0, 6, "12"}, {11, 0, 10, "11"}},
         {{3, 2, false}, {3, 6, false}, {3, 10, false}, {3, 4, true}, {3, 8, true}}},
        // 3 rows a unit: no half ticks.
        {8, 13, 11, 3, {{13, 0, 2, "13"}, {12, 0, 5, "12"}, {11, 0, 8, "11"}},
         {{3, 2, false}, {3, 5, false}, {3, 8, false}}},
        // A span of 0 is taken as 1; no half tick lies between one label.
        {6, 12, 12, 4, {{12, 0, 2, "12"}}, {{3, 2, false}}},
        // No room: every label on the first value row, the last (the bottom) listed alone.
        {2, 13, 11, 0, {{11, 0, 2, "11"}}, {{3, 2, false}}},
        {79, 160, 10, 0, {{10, 0, 2, "10"}}, {{3, 2, false}}},
        // The top row is the brightest label's: values of more than two digits.
        {4, 101, 99, 1, {{101, 0, 2, ":1"}, {100, 0, 3, ":0"}, {99, 0, 4, "99"}},
         {{3, 2, false}, {3, 3, false}, {3, 4, false}}},
    };
    // clang-format on
    fill_table({});
    // A label stands at row (top - value) * row_scale + 2 and a half tick row_scale / 2 further
    // up: at scale 4 under a top of 13, label 12 is on row 6 and the half ticks are on rows 4 and
    // 8. The text is made from two characters counted from '0', so 101 has a tens part of 10 and
    // reads ":1".
    for (const ValueAxisCase& c : cases) {
        std::string name = std::to_string(c.top) + ".." + std::to_string(c.bottom) + " on " +
                           std::to_string(c.rows) + " rows";
        // A count of 0 leaves the night without records, as only the axes are looked at here.
        make_night_picture(picture, PlotSettings{c.rows, 20, false}, table,
                           night_of(c.top, c.bottom, 22, 21, 0));
        EXPECT_EQ(picture.row_scale, c.row_scale) << name;
        ASSERT_NO_FATAL_FAILURE(expect_labels(picture.value_axis, c.labels, name));
        ASSERT_NO_FATAL_FAILURE(expect_ticks(picture.value_axis, c.ticks, name));
    }
}

// One hour axis. Top and bottom are JST hours in either mode, while the labels carry the numbers
// as shown, 9 less in UT. Ticks need only a column, since they all lie on row 1 and none is a half
// tick.
struct HourAxisCase {
    int columns;
    std::int32_t top, bottom;
    bool universal_time;
    std::vector<Label> labels;
    std::vector<int> tick_columns;
};

TEST(PlotPicture, HourLabelsEndAtTheirTicksInTheHoursOwnColumns)
{
    // clang-format off
    const HourAxisCase cases[] = {
        {16, 24, 21, false, {{21, 3, 0, "21"}, {22, 7, 0, "22"}, {23, 11, 0, "23"}, {24, 15, 0, "24"}},
         {4, 8, 12, 16}},
        {16, 24, 21, true, {{12, 3, 0, "12"}, {13, 7, 0, "13"}, {14, 11, 0, "14"}, {15, 15, 0, "15"}},
         {4, 8, 12, 16}},
        // One column an hour: each label's second character under the next one's first.
        {10, 26, 20, true, {{11, 3, 0, "11"}, {12, 4, 0, "12"}, {13, 5, 0, "13"}, {14, 6, 0, "14"},
                            {15, 7, 0, "15"}, {16, 8, 0, "16"}, {17, 9, 0, "17"}},
         {4, 5, 6, 7, 8, 9, 10}},
        // No room: the top hour alone, on the first place.
        {4, 26, 20, false, {{26, 3, 0, "26"}}, {4}},
        // An hour before 9 in UT is a negative label, drawn as its characters are.
        {79, 10, 8, true, {{-1, 3, 0, "0/"}, {0, 40, 0, "00"}, {1, 77, 0, "01"}}, {4, 41, 78}},
    };
    // clang-format on
    fill_table({});
    // The scale is (columns - 4) / span in whole columns: 79 columns over 8..10 give 75 / 2 = 37,
    // so the ticks are at 4, 41 and 78. Each two-character label starts one column before its
    // tick. In UT hour 8 becomes -1, whose units character is the one before '0', giving "0/".
    for (const HourAxisCase& c : cases) {
        std::string name = std::to_string(c.bottom) + ".." + std::to_string(c.top) + " on " +
                           std::to_string(c.columns) + " columns" + (c.universal_time ? " UT" : "");
        make_night_picture(picture, PlotSettings{10, c.columns, c.universal_time}, table,
                           night_of(13, 11, c.top, c.bottom, 0));
        ASSERT_NO_FATAL_FAILURE(expect_labels(picture.time_axis, c.labels, name));
        std::vector<Tick> ticks;
        for (int column : c.tick_columns)
            ticks.push_back(Tick{column, 1, false});
        ASSERT_NO_FATAL_FAILURE(expect_ticks(picture.time_axis, ticks, name));
    }
}

struct Point {
    int record;
    int column, row;
    PointMark mark;
};

// Expected points stand in drawing order, which can differ from the order of the records; each
// names its record by table index.
struct PointCase {
    const char* name;
    int rows, columns;
    std::int32_t value_top, value_bottom, hour_top, hour_bottom;
    std::vector<Record> records;
    std::vector<Point> points;  // in drawing order
};

// The same number, or both none.
bool same_number(double a, double b)
{
    // NaN is unequal even to itself, so two missing numbers need their own test.
    return a == b || (std::isnan(a) && std::isnan(b));
}

constexpr PointMark est = PointMark::estimate;
constexpr PointMark fnt = PointMark::fainter_than;

// The expected cells follow from (hour - bottom) * scale + 4 for the column and (top - value) *
// scale + 2 for the row, with 0.5 added and the fraction cut. Hour 25.75 from 20 at 2 columns an
// hour gives 11.5 + 4.5 = 16. Value 13.75 over a top of 13 at 4 rows a unit gives -3 + 2.5 = -0.5,
// cut to row 0, while 13.875 gives exactly -1. A place beyond the raster, or one from NaN, is -1
// too, set for column and row separately.
TEST(PlotPicture, PointsTheirCellsMarksAndDrawingOrder)
{
    const float nan = std::nanf("");
    // clang-format off
    const PointCase cases[] = {
        {"the example night", 10, 20, 13, 11, 26, 20,
         {{20.5f, 12.9f, false}, {21.0f, 11.2f, false}, {25.75f, 12.5f, false}},
         {{0, 5, 2, est}, {1, 6, 9, est}, {2, 16, 4, est}}},
        {"the frame's corners: the top hour in the last column, the bottom value on the top row",
         6, 16, 13, 12, 24, 21,
         {{24.0f, 12.0f, false}, {21.0f, 13.0f, false}, {24.0f, 13.0f, false}, {21.0f, 12.0f, false}},
         {{0, 16, 6, est}, {1, 4, 2, est}, {2, 16, 2, est}, {3, 4, 6, est}}},
        {"rounded to the nearest cell, a half upward", 6, 16, 13, 12, 24, 21,
         {{21.124f, 12.876f, false}, {21.125f, 12.875f, false}},
         {{0, 4, 2, est}, {1, 5, 3, est}}},
        {"the raster's last column, and one beyond it", 79, 79, 13, 12, 21, 20,
         {{21.0f, 12.5f, false}, {21.01f, 12.5f, false}},
         {{0, 79, 41, est}, {1, -1, 41, est}}},
        {"above the top value: the row is cut toward zero down to -1", 10, 20, 13, 11, 26, 20,
         {{20.0f, 13.75f, false}, {20.0f, 13.875f, false}, {20.0f, 13.8f, false}},
         {{0, 4, 0, est}, {1, 4, -1, est}, {2, 4, 0, est}}},
        {"below the bottom value, and no number", 10, 20, 13, 11, 26, 20,
         {{20.0f, -8.0f, false}, {20.0f, nan, false}, {nan, 12.0f, false}},
         {{0, 4, -1, est}, {1, 4, -1, est}, {2, -1, 6, est}}},
        {"a fainter-than and an estimate on one cell: the fainter-than first", 6, 16, 13, 12, 24, 21,
         {{21.0f, 12.0f, false}, {22.0f, 13.0f, true}, {21.0f, 12.0f, true}, {23.0f, 12.5f, false}},
         {{1, 8, 2, fnt}, {2, 4, 6, fnt}, {0, 4, 6, est}, {3, 12, 4, est}}},
    };
    // clang-format on
    for (const PointCase& c : cases) {
        fill_table(c.records);
        int count = static_cast<int>(c.records.size());
        // The table's records are numbered from 0, so here the night covers all of them and the
        // picture must hold one point for each, even those whose column or row is -1.
        make_night_picture(picture, PlotSettings{c.rows, c.columns, false}, table,
                           night_of(c.value_top, c.value_bottom, c.hour_top, c.hour_bottom, count));
        ASSERT_EQ(picture.point_count, count) << c.name;
        for (int i = 0; i < count; ++i) {
            const PicturePoint& point = picture.points[i];
            const Point& expected = c.points[static_cast<std::size_t>(i)];
            EXPECT_EQ(point.record, expected.record) << c.name << " point " << i;
            EXPECT_EQ(point.column, expected.column) << c.name << " point " << i;
            EXPECT_EQ(point.row, expected.row) << c.name << " point " << i;
            EXPECT_EQ(point.mark, expected.mark) << c.name << " point " << i;
            // Looked up through the point's own record index, not i, because fainter-thans are
            // moved ahead of the estimates. The hour widens from float to double without change,
            // so exact comparison holds.
            const Record& record = c.records[static_cast<std::size_t>(point.record)];
            EXPECT_TRUE(same_number(point.value, record.value)) << c.name << " point " << i;
            EXPECT_TRUE(same_number(point.time, record.hour)) << c.name << " point " << i;
        }
    }
}

TEST(PlotPicture, WithoutFainterThansTheFlagsAreNotRead)
{
    fill_table({{21.0f, 12.0f, true}, {22.0f, 13.0f, false}});
    // Overrides the 1 that fill_table() counted, leaving a set flag in record 0 with a count that
    // says there is none. The count decides: both points must be estimates, in table order.
    table.fainter_count = 0;
    make_night_picture(picture, PlotSettings{6, 16, false}, table, night_of(13, 12, 24, 21, 2));
    ASSERT_EQ(picture.point_count, 2);
    EXPECT_EQ(picture.points[0].record, 0);
    EXPECT_EQ(picture.points[0].mark, PointMark::estimate);
    EXPECT_EQ(picture.points[1].record, 1);
    EXPECT_EQ(picture.points[1].mark, PointMark::estimate);
}

TEST(PlotPicture, OnlyTheRecordsOfTheNight)
{
    fill_table({{21.0f, 12.0f, false}, {22.0f, 12.5f, false}, {23.0f, 13.0f, false}});
    NightRange night = night_of(13, 12, 24, 21, 3);
    // Both ends belong to the night, so first = last = 1 selects just the middle record. The point
    // must keep 1 as its table index, not be renumbered from the start of the night.
    night.first = 1;
    night.last = 1;
    make_night_picture(picture, PlotSettings{6, 16, false}, table, night);
    ASSERT_EQ(picture.point_count, 1);
    EXPECT_EQ(picture.points[0].record, 1);
    EXPECT_EQ(picture.points[0].column, 8);
    EXPECT_EQ(picture.points[0].row, 4);
}

// The raster shows what the picture holds, in its order: a later point
// covers an earlier one, and a label's cells left of the raster are not
// drawn.
TEST(PlotPicture, TheRasterIsPaintedFromThePicture)
{
    // The grid remembers the marks of its last painting in order to blank them, so it is reset to
    // make the result independent of earlier tests.
    grid = PlotGrid{};
    start_picture(picture, PlotSettings{4, 8, false}, TimeAxis::julian_date);
    // The four characters cover columns -2 to 1. The first two fall left of the raster, so only
    // "34" appears, in columns 0 and 1. add_label() returns the new label for the caller to write
    // its text into.
    PictureLabel& label = add_label(picture.time_axis, 1234, -2, 0, 4);
    std::memcpy(label.text, "1234", 4);
    add_tick(picture.time_axis, 1, 1, false);
    picture.points[0] = PicturePoint{0.0, 12.0f, 0, 6, 3, PointMark::estimate};
    // On the same cell as the estimate before it. The painter goes by list order, not by mark, so
    // the "v" stays; putting estimates on top is left to the code that orders the points.
    picture.points[1] = PicturePoint{0.0, 12.0f, 1, 6, 3, PointMark::fainter_than};
    // Row -1 marks a point with no place on the raster: it stays in the list, but column 7 must
    // remain without a mark.
    picture.points[2] = PicturePoint{0.0, 12.0f, 2, 7, -1, PointMark::estimate};
    picture.points[3] = PicturePoint{0.0, 12.0f, 3, 5, 2, PointMark::estimate};
    picture.point_count = 4;
    paint_picture(grid, picture);
    std::vector<std::string> lines;
    for (int row = 4; row >= 0; --row) {
        std::string line;
        for (int column = 0; column <= 8; ++column)
            line += grid.cells[cell_index(static_cast<std::size_t>(column),
                                          static_cast<std::size_t>(row))];
        lines.push_back(line);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"   |     ", "   |  v  ", "   | *   ", " +  -----",
                                               "34       "}));
}

// One season axis. The bottom and top are the first moment rounded down and the last rounded up to
// whole days, so 2457990.96 to 2458005.25 spans 2457990..2458006.
struct JdCase {
    std::vector<double> moments;
    int columns;
    std::int32_t bottom, top;
    std::vector<Label> labels;
    std::vector<int> tick_columns;
};

TEST(PlotPicture, TheSeasonsJdLabelsEndUnderTheirTicks)
{
    // clang-format off
    const JdCase cases[] = {
        // 16 days over 16 columns: a tick every 5 days, the last two digits.
        {{2457990.96, 2458001.5, 2458005.25}, 20, 2457990, 2458006,
         {{2457990, 3, 0, "90"}, {2457995, 8, 0, "95"}, {2458000, 13, 0, "00"},
          {2458005, 18, 0, "05"}},
         {4, 9, 14, 19}},
        // No round step has a tick in the span at this width: the bottom alone.
        {{2457991.5, 2457993.5}, 4, 2457991, 2457994, {{2457991, 3, 0, "91"}}, {4}},
        // 200 days: three digits, the first label starting left of the first tick.
        {{2458000.2, 2458199.9}, 78, 2458000, 2458200,
         {{2458000, 2, 0, "000"}, {2458020, 9, 0, "020"}, {2458040, 17, 0, "040"},
          {2458060, 24, 0, "060"}, {2458080, 32, 0, "080"}, {2458100, 39, 0, "100"},
          {2458120, 46, 0, "120"}, {2458140, 54, 0, "140"}, {2458160, 61, 0, "160"},
          {2458180, 69, 0, "180"}, {2458200, 76, 0, "200"}},
         {4, 11, 19, 26, 34, 41, 48, 56, 63, 71, 78}},
        // Four years on 16 columns: a tick every 500 days, four digits, the
        // first label starting in the second column.
        {{2457000.5, 2458460.5}, 20, 2457000, 2458461,
         {{2457000, 1, 0, "7000"}, {2457500, 6, 0, "7500"}, {2458000, 12, 0, "8000"}},
         {4, 9, 15}},
    };
    // clang-format on
    for (const JdCase& c : cases) {
        // Hour and value are the same for every record, since only the JDs matter to this axis.
        std::vector<Record> records;
        for (std::size_t i = 0; i < c.moments.size(); ++i) {
            julian[i] = c.moments[i];
            records.push_back(Record{21.0f, 12.0f, false});
        }
        fill_table(records);
        int count = static_cast<int>(c.moments.size());
        SeasonRange season = compute_season_range(table, count, julian);
        std::string name = std::to_string(c.bottom) + "-" + std::to_string(c.top) + " at " +
                           std::to_string(c.columns);
        make_season_picture(picture, PlotSettings{6, c.columns, false}, table, season, julian);
        EXPECT_EQ(picture.time, TimeAxis::julian_date) << name;
        EXPECT_EQ(picture.night_key, 0) << name;
        EXPECT_EQ(picture.time_axis.bottom, c.bottom) << name;
        EXPECT_EQ(picture.time_axis.top, c.top) << name;
        // Unlike the hours, days use a fractional scale, rounded tick by tick: 200 days on 78
        // columns give 74 / 200 = 0.37 columns a day, so ticks 20 days apart fall at 4, 11.4,
        // 18.8, drawn at 4, 11 and 19. A label starts at its tick's column less its length plus 1,
        // so three digits under column 4 begin at 2.
        ASSERT_NO_FATAL_FAILURE(expect_labels(picture.time_axis, c.labels, name));
        std::vector<Tick> ticks;
        for (int column : c.tick_columns)
            ticks.push_back(Tick{column, 1, false});
        ASSERT_NO_FATAL_FAILURE(expect_ticks(picture.time_axis, ticks, name));
        // Each point at its JD's column, the time its JD.
        ASSERT_EQ(picture.point_count, count) << name;
        for (int i = 0; i < count; ++i) {
            // Exact equality: the point must carry the JD in full double precision, not the hour
            // from the table.
            EXPECT_EQ(picture.points[i].time, julian[i]) << name;
            // Checks agreement with season_column(); the next test has the columns as fixed
            // numbers.
            EXPECT_EQ(picture.points[i].column,
                      season_column(julian[i], c.bottom, c.top, c.columns))
                << name;
        }
    }
}

TEST(PlotPicture, TheSeasonsPointsAndTheirOrder)
{
    // The season plot's 6 x 20 case: JD 2457990..2458006, 13..11 at 2 rows a unit.
    const double moments[] = {2457990.96, 2458001.5, 2458005.25, 2458001.5};
    fill_table({{21.0f, 11.2f, false},
                {21.0f, 12.9f, true},
                {21.0f, 12.0f, false},
                {21.0f, 12.9f, false}});
    for (int i = 0; i < 4; ++i)
        julian[i] = moments[i];
    SeasonRange season = compute_season_range(table, 4, julian);
    // With 16 columns for 16 days, a day is one column: 2457990.96 gives 4.96, drawn at 5, and
    // 2458001.5 gives 15.5, drawn at 16. Value 11.2 gives 1.8 * 2 + 2 = 5.6, drawn on row 6.
    // Records 1 and 3 share a cell, and the fainter-than comes first so that the estimate covers
    // it.
    make_season_picture(picture, PlotSettings{6, 20, false}, table, season, julian);
    // clang-format off
    const Point expected[] = {
        {1, 16, 2, fnt}, {0, 5, 6, est}, {2, 19, 4, est}, {3, 16, 2, est},
    };
    // clang-format on
    ASSERT_EQ(picture.point_count, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(picture.points[i].record, expected[i].record) << i;
        EXPECT_EQ(picture.points[i].column, expected[i].column) << i;
        EXPECT_EQ(picture.points[i].row, expected[i].row) << i;
        EXPECT_EQ(picture.points[i].mark, expected[i].mark) << i;
    }
}

}  // namespace
