#include "plot/plot_grid.h"

#include <cstring>

constexpr int last_cell = grid_size - 1;
constexpr int ut_offset_hours = 9;  // Japan Standard Time is UT + 9 hours

char tens_digit_char(std::int64_t v)
{
    return static_cast<char>(static_cast<unsigned char>('0' + v / 10));
}

char units_digit_char(std::int64_t v)
{
    return static_cast<char>(static_cast<unsigned char>('0' + v % 10));
}

static void put_cell(PlotGrid& grid, std::int64_t column, std::int64_t row, char mark)
{
    if (column >= 0 && column <= last_cell && row >= 0 && row <= last_cell)
        grid.cells[cell_index(static_cast<std::size_t>(column), static_cast<std::size_t>(row))] =
            mark;
}

// The labels k = 0..span sit at offset + k * scale.  Only those that can
// still be seen are drawn: with a scale of 0 all of them share one place,
// where the last one stays; otherwise those beyond the grid are left out.
// So a night costs the same however wide its spans are.
struct LabelRun {
    std::int64_t first;
    std::int64_t last;
};

static LabelRun visible_labels(std::int64_t span, std::int64_t scale, std::int64_t offset)
{
    if (scale == 0)
        return LabelRun{span, span};
    std::int64_t reach = (last_cell - offset) / scale;
    return LabelRun{0, span < reach ? span : reach};
}

// Text cells per unit of an axis: the room left beside the labels divided by
// the span, truncating.  A span of 0 would leave the scale undefined; it is
// taken as 1.
static std::int64_t axis_scale(int cells, std::int64_t span)
{
    return cells / (span == 0 ? 1 : span);
}

// "|" in column 3 from row 2 up; "-" along row 1 from column 4 on.  Both
// end at the grid's edge at the latest; a column's rows lie side by side.
static void draw_axes(PlotGrid& grid, const RunSettings& settings)
{
    int top = settings.rows < last_cell ? settings.rows : last_cell;
    if (top >= 2)
        std::memset(grid.cells + cell_index(3, 2), '|', static_cast<std::size_t>(top - 1));
    int last = settings.columns < last_cell ? settings.columns : last_cell;
    for (int column = 4; column <= last; ++column)
        grid.cells[cell_index(static_cast<std::size_t>(column), 1)] = '-';
}

// Value v = top..bottom on row (top - v) * row scale + 2: the largest value
// lies lowest.  Its two label characters go in columns 0-1 and a "+" tick on
// the axis.  With a row scale of 4 or more, a "+" half way to the next label.
static void draw_value_labels(PlotGrid& grid, const NightRange& night, std::int64_t row_scale)
{
    std::int64_t span = static_cast<std::int64_t>(night.value_top) - night.value_bottom;
    LabelRun labels = visible_labels(span, row_scale, 2);
    for (std::int64_t k = labels.first; k <= labels.last; ++k) {
        std::int64_t v = night.value_top - k;
        std::int64_t row = k * row_scale + 2;
        put_cell(grid, 0, row, tens_digit_char(v));
        put_cell(grid, 1, row, units_digit_char(v));
        put_cell(grid, 3, row, '+');
    }
    if (row_scale < 4)
        return;
    // Half-step ticks between value v and v - 1, for v = top..bottom + 1.
    std::int64_t half = row_scale / 2;
    LabelRun ticks = visible_labels(span - 1, row_scale, 2 + half);
    for (std::int64_t k = ticks.first; k <= ticks.last; ++k)
        put_cell(grid, 3, k * row_scale + half + 2, '+');
}

// Hour h = bottom..top at column c = (h - bottom) * column scale + 3: its
// two label characters in c and c + 1 of row 0, shown as h - 9 in UT, and a
// "+" tick on the axis above the second of them.
static void draw_hour_labels(PlotGrid& grid, const RunSettings& settings, const NightRange& night,
                             std::int64_t column_scale)
{
    std::int64_t span = static_cast<std::int64_t>(night.hour_top) - night.hour_bottom;
    LabelRun labels = visible_labels(span, column_scale, 3);
    for (std::int64_t k = labels.first; k <= labels.last; ++k) {
        std::int64_t hour = night.hour_bottom + k;
        std::int64_t shown = settings.universal_time ? hour - ut_offset_hours : hour;
        std::int64_t column = k * column_scale + 3;
        put_cell(grid, column + 1, 1, '+');
        put_cell(grid, column, 0, tens_digit_char(shown));
        put_cell(grid, column + 1, 0, units_digit_char(shown));
    }
}

// The cell index of a point coordinate, truncated toward zero, or -1 when it
// lies outside the grid (NaN included).
static int point_cell(double position)
{
    if (!(position > -1.0 && position < grid_size))
        return -1;
    return static_cast<int>(position);
}

// One "*" per record, in table order, rounded to the nearest cell: a record
// on a labelled hour and value lands on that hour's tick column and that
// value's label row.  Computed in double.
static void draw_points(PlotGrid& grid, const ObservationTable& table, const NightRange& night,
                        std::int64_t row_scale, std::int64_t column_scale)
{
    for (int index = night.first; index <= night.last; ++index) {
        double hour = table.hour[index];
        double value = table.value[index];
        int column = point_cell((hour - night.hour_bottom) * static_cast<double>(column_scale) + 4.5);
        int row = point_cell((night.value_top - value) * static_cast<double>(row_scale) + 2.5);
        if (column >= 0 && row >= 0)  // point_cell has kept both inside the grid
            grid.cells[cell_index(static_cast<std::size_t>(column),
                                  static_cast<std::size_t>(row))] = '*';
    }
}

// Each step draws over the earlier ones.
void draw_night_plot(PlotGrid& grid, const RunSettings& settings, const ObservationTable& table,
                     const NightRange& night)
{
    std::memset(grid.cells, ' ', sizeof grid.cells);
    std::int64_t value_span = static_cast<std::int64_t>(night.value_top) - night.value_bottom;
    std::int64_t hour_span = static_cast<std::int64_t>(night.hour_top) - night.hour_bottom;
    std::int64_t row_scale = axis_scale(settings.rows - 2, value_span);
    std::int64_t column_scale = axis_scale(settings.columns - 4, hour_span);

    draw_axes(grid, settings);
    draw_value_labels(grid, night, row_scale);
    draw_hour_labels(grid, settings, night, column_scale);
    draw_points(grid, table, night, row_scale, column_scale);
}
