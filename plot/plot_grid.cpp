#include "plot/plot_grid.h"

#include <cstring>

#include "input/calendar.h"

// The plot's layout in the grid.  The bottom row holds the hour labels and
// the row above it the horizontal axis; the value rows start above that.
// The left two columns hold the value labels and the fourth the vertical
// axis; the points start right of it.  An hour's tick sits on the axis over
// the second character of its label, in the hour's own point column.
constexpr int first_value_row = 2;
constexpr int value_label_column = 0;  // tens; the units follow
constexpr int value_axis_column = 3;
constexpr int hour_label_column = first_point_column - 1;  // of the first hour's tens
// A point is rounded to the nearest cell: half a cell is added before the
// position is truncated.
constexpr double first_point_row_centre = first_value_row + 0.5;
constexpr double first_point_column_centre = first_point_column + 0.5;
// Half-step ticks between the value labels need room: 4 rows a unit or more.
constexpr std::int64_t half_tick_min_scale = 4;

constexpr int last_cell = grid_size - 1;

char tens_digit_char(std::int64_t v)
{
    return static_cast<char>(static_cast<unsigned char>('0' + v / 10));
}

char units_digit_char(std::int64_t v)
{
    return static_cast<char>(static_cast<unsigned char>('0' + v % 10));
}

// Puts a mark on a cell inside the grid and lists it among the drawn.
static void mark_cell(PlotGrid& grid, std::size_t index, char mark)
{
    grid.cells[index] = mark;
    grid.drawn[grid.drawn_count++] = static_cast<std::uint16_t>(index);
}

void put_cell(PlotGrid& grid, std::int64_t column, std::int64_t row, char mark)
{
    if (column >= 0 && column <= last_cell && row >= 0 && row <= last_cell)
        mark_cell(grid, cell_index(static_cast<std::size_t>(column), static_cast<std::size_t>(row)),
                  mark);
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

// "|" up the vertical axis from the first value row; "-" along the
// horizontal axis from the first point column.  Both end at the grid's edge
// at the latest; a column's rows lie side by side.
static void draw_axes(PlotGrid& grid, const RunSettings& settings)
{
    int top = settings.rows < last_cell ? settings.rows : last_cell;
    if (top >= first_value_row)
        std::memset(grid.cells + cell_index(value_axis_column, first_value_row), '|',
                    static_cast<std::size_t>(top - first_value_row + 1));
    int last = settings.columns < last_cell ? settings.columns : last_cell;
    for (int column = first_point_column; column <= last; ++column)
        grid.cells[cell_index(static_cast<std::size_t>(column), hour_axis_row)] = '-';
}

// Value v = top..bottom on row (top - v) * row scale + the first value row:
// the largest value lies lowest.  Its two label characters go in the label
// columns and a "+" tick on the axis.  With room enough, a "+" half way to
// the next label.
void draw_value_labels(PlotGrid& grid, const NightRange& night, std::int64_t row_scale)
{
    std::int64_t span = static_cast<std::int64_t>(night.value_top) - night.value_bottom;
    LabelRun labels = visible_labels(span, row_scale, first_value_row);
    for (std::int64_t k = labels.first; k <= labels.last; ++k) {
        std::int64_t v = night.value_top - k;
        std::int64_t row = k * row_scale + first_value_row;
        put_cell(grid, value_label_column, row, tens_digit_char(v));
        put_cell(grid, value_label_column + 1, row, units_digit_char(v));
        put_cell(grid, value_axis_column, row, '+');
    }
    if (row_scale < half_tick_min_scale)
        return;
    // Half-step ticks between value v and v - 1, for v = top..bottom + 1.
    std::int64_t first_tick_row = first_value_row + row_scale / 2;
    LabelRun ticks = visible_labels(span - 1, row_scale, first_tick_row);
    for (std::int64_t k = ticks.first; k <= ticks.last; ++k)
        put_cell(grid, value_axis_column, k * row_scale + first_tick_row, '+');
}

// Hour h = bottom..top: its two label characters in columns c and c + 1 of
// the label row, c = (h - bottom) * column scale + the first label column,
// shown as h - 9 in UT, and a "+" tick on the axis above the second of them.
static void draw_hour_labels(PlotGrid& grid, const RunSettings& settings, const NightRange& night,
                             std::int64_t column_scale)
{
    std::int64_t span = static_cast<std::int64_t>(night.hour_top) - night.hour_bottom;
    LabelRun labels = visible_labels(span, column_scale, hour_label_column);
    for (std::int64_t k = labels.first; k <= labels.last; ++k) {
        std::int64_t hour = night.hour_bottom + k;
        std::int64_t shown = settings.universal_time ? hour - jst_hours_ahead_of_ut : hour;
        std::int64_t column = k * column_scale + hour_label_column;
        put_cell(grid, column + 1, hour_axis_row, '+');
        put_cell(grid, column, hour_label_row, tens_digit_char(shown));
        put_cell(grid, column + 1, hour_label_row, units_digit_char(shown));
    }
}

int point_cell(double position)
{
    if (!(position > -1.0 && position < grid_size))
        return -1;
    return static_cast<int>(position);
}

int value_point_row(const NightRange& night, double value, std::int64_t row_scale)
{
    return point_cell((night.value_top - value) * static_cast<double>(row_scale) +
                      first_point_row_centre);
}

// The cell of the record `index`, or -1 when it lies outside the grid.
// Rounded to the nearest cell: a record on a labelled hour and value lands
// on that hour's tick column and that value's label row.  Computed in double.
static int point_index(const ObservationTable& table, int index, const NightRange& night,
                       std::int64_t row_scale, std::int64_t column_scale)
{
    double hour = table.hour[index];
    double value = table.value[index];
    int column = point_cell((hour - night.hour_bottom) * static_cast<double>(column_scale) +
                            first_point_column_centre);
    int row = value_point_row(night, value, row_scale);
    if (column < 0 || row < 0)
        return -1;
    return static_cast<int>(
        cell_index(static_cast<std::size_t>(column), static_cast<std::size_t>(row)));
}

// One "*" per record, in table order.  When the table has fainter-than
// estimates, their "v" marks go first and the estimates' "*" after them,
// so that an estimate's mark stays on a cell that both fall on.
static void draw_points(PlotGrid& grid, const ObservationTable& table, const NightRange& night,
                        std::int64_t row_scale, std::int64_t column_scale)
{
    if (table.fainter_count > 0) {
        for (int index = night.first; index <= night.last; ++index) {
            int cell = table.fainter[index]
                           ? point_index(table, index, night, row_scale, column_scale)
                           : -1;
            if (cell >= 0)
                mark_cell(grid, static_cast<std::size_t>(cell), 'v');
        }
    }
    for (int index = night.first; index <= night.last; ++index) {
        if (table.fainter_count > 0 && table.fainter[index])
            continue;
        int cell = point_index(table, index, night, row_scale, column_scale);
        if (cell >= 0)  // point_cell has kept it inside the grid
            mark_cell(grid, static_cast<std::size_t>(cell), '*');
    }
}

// What draw_axes() leaves in a cell: the axis on its cells, a blank elsewhere.
static char unmarked_cell(std::size_t index, const RunSettings& settings)
{
    int column = static_cast<int>(index / grid_size);
    int row = static_cast<int>(index % grid_size);
    if (column == value_axis_column && row >= first_value_row && row <= settings.rows)
        return '|';
    if (row == hour_axis_row && column >= first_point_column && column <= settings.columns)
        return '-';
    return ' ';
}

// The blank grid and its axes.  After a drawing of the same size only its
// marks are undone, since every other cell is blank or the axis already.
void clear_grid(PlotGrid& grid, const RunSettings& settings)
{
    if (grid.drawn_rows == settings.rows && grid.drawn_columns == settings.columns) {
        for (int i = 0; i < grid.drawn_count; ++i)
            grid.cells[grid.drawn[i]] = unmarked_cell(grid.drawn[i], settings);
    } else {
        std::memset(grid.cells, ' ', sizeof grid.cells);
        draw_axes(grid, settings);
    }
    grid.drawn_count = 0;
    grid.drawn_rows = settings.rows;
    grid.drawn_columns = settings.columns;
}

// Each step draws over the earlier ones.
void draw_night_plot(PlotGrid& grid, const RunSettings& settings, const ObservationTable& table,
                     const NightRange& night)
{
    clear_grid(grid, settings);
    std::int64_t value_span = static_cast<std::int64_t>(night.value_top) - night.value_bottom;
    std::int64_t hour_span = static_cast<std::int64_t>(night.hour_top) - night.hour_bottom;
    std::int64_t row_scale = axis_scale(settings.rows - first_value_row, value_span);
    std::int64_t column_scale = axis_scale(settings.columns - first_point_column, hour_span);

    draw_value_labels(grid, night, row_scale);
    draw_hour_labels(grid, settings, night, column_scale);
    draw_points(grid, table, night, row_scale, column_scale);
}

std::int64_t value_row_scale(const RunSettings& settings, const NightRange& night)
{
    std::int64_t value_span = static_cast<std::int64_t>(night.value_top) - night.value_bottom;
    return axis_scale(settings.rows - first_value_row, value_span);
}

void draw_point_marks(PlotGrid& grid, const ObservationTable& table, int first, int last,
                      const int* cell_of)
{
    if (table.fainter_count > 0) {
        for (int index = first; index <= last; ++index)
            if (table.fainter[index] && cell_of[index - first] >= 0)
                mark_cell(grid, static_cast<std::size_t>(cell_of[index - first]), 'v');
    }
    for (int index = first; index <= last; ++index) {
        if (table.fainter_count > 0 && table.fainter[index])
            continue;
        if (cell_of[index - first] >= 0)
            mark_cell(grid, static_cast<std::size_t>(cell_of[index - first]), '*');
    }
}
