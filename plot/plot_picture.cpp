#include "plot/plot_picture.h"

#include "input/calendar.h"

// An hour's label starts in the column before its tick, which is the hour's
// own point column.
constexpr int hour_label_column = first_point_column - 1;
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

void start_picture(PlotPicture& picture, const PlotSettings& settings, TimeAxis time)
{
    picture.frame = PictureFrame{settings.rows,   settings.columns,   value_axis_column,
                                 first_value_row, value_label_column, hour_axis_row,
                                 hour_label_row,  first_point_column};
    picture.time = time;
    picture.night_key = 0;
    picture.value_axis.label_count = 0;
    picture.value_axis.tick_count = 0;
    picture.time_axis.label_count = 0;
    picture.time_axis.tick_count = 0;
    picture.point_count = 0;
}

void add_tick(PictureAxis& axis, int column, int row, bool half)
{
    axis.ticks[axis.tick_count++] = PictureTick{column, row, half};
}

PictureLabel& add_label(PictureAxis& axis, std::int64_t number, int column, int row, int length)
{
    PictureLabel& label = axis.labels[axis.label_count++];
    label.number = number;
    label.column = column;
    label.row = row;
    label.length = length;
    return label;
}

// A value or an hour: its two label characters from `column` on.
static void add_two_digit_label(PictureAxis& axis, std::int64_t number, int column, int row)
{
    PictureLabel& label = add_label(axis, number, column, row, 2);
    label.text[0] = tens_digit_char(number);
    label.text[1] = units_digit_char(number);
}

// The labels k = 0..span sit at offset + k * scale.  Only those that can
// still be seen are listed: with a scale of 0 all of them share one place,
// where the last one stays; otherwise those beyond the raster are left out.
// So a night costs the same however wide its spans are, and every place
// listed lies inside the raster.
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

std::int64_t value_row_scale(const PlotSettings& settings, const NightRange& night)
{
    std::int64_t value_span = static_cast<std::int64_t>(night.value_top) - night.value_bottom;
    return axis_scale(settings.rows - first_value_row, value_span);
}

void add_value_axis(PlotPicture& picture, const NightRange& night, std::int64_t row_scale)
{
    PictureAxis& axis = picture.value_axis;
    axis.top = night.value_top;
    axis.bottom = night.value_bottom;
    picture.row_scale = row_scale;
    std::int64_t span = static_cast<std::int64_t>(night.value_top) - night.value_bottom;
    LabelRun labels = visible_labels(span, row_scale, first_value_row);
    for (std::int64_t k = labels.first; k <= labels.last; ++k) {
        int row = static_cast<int>(k * row_scale + first_value_row);
        add_two_digit_label(axis, night.value_top - k, value_label_column, row);
        add_tick(axis, value_axis_column, row, false);
    }
    if (row_scale < half_tick_min_scale)
        return;
    // Half-step ticks between value v and v - 1, for v = top..bottom + 1.
    std::int64_t first_tick_row = first_value_row + row_scale / 2;
    LabelRun ticks = visible_labels(span - 1, row_scale, first_tick_row);
    for (std::int64_t k = ticks.first; k <= ticks.last; ++k)
        add_tick(axis, value_axis_column, static_cast<int>(k * row_scale + first_tick_row), true);
}

static void add_hour_axis(PlotPicture& picture, const NightRange& night, std::int64_t column_scale)
{
    PictureAxis& axis = picture.time_axis;
    axis.top = night.hour_top;
    axis.bottom = night.hour_bottom;
    std::int64_t span = static_cast<std::int64_t>(night.hour_top) - night.hour_bottom;
    LabelRun labels = visible_labels(span, column_scale, hour_label_column);
    for (std::int64_t k = labels.first; k <= labels.last; ++k) {
        std::int64_t hour = night.hour_bottom + k;
        std::int64_t shown = picture.time == TimeAxis::hours_ut ? hour - jst_hours_ahead_of_ut
                                                                : hour;
        int column = static_cast<int>(k * column_scale + hour_label_column);
        add_two_digit_label(axis, shown, column, hour_label_row);
        add_tick(axis, column + 1, hour_axis_row, false);
    }
}

int point_cell(double position)
{
    if (!(position > -1.0 && position < grid_size))
        return -1;
    return static_cast<int>(position);
}

int time_column(const TimeScale& scale, double time)
{
    return point_cell((time - scale.bottom) * scale.cells / scale.span + first_point_column_centre);
}

// Rounded to the nearest cell: a record on a labelled hour and value lands
// on that hour's tick column and that value's label row.
static void add_point(PlotPicture& picture, const ObservationTable& table, int index, double time,
                      PointMark mark)
{
    PicturePoint& point = picture.points[picture.point_count++];
    point.record = index;
    point.time = time;
    point.value = table.value[index];
    point.mark = mark;
    // point_cell() gives -1 or a cell of the raster, which an int16 holds.
    point.column = static_cast<std::int16_t>(time_column(picture.time_scale, time));
    double value = table.value[index];
    point.row = static_cast<std::int16_t>(
        point_cell((picture.value_axis.top - value) * static_cast<double>(picture.row_scale) +
                   first_point_row_centre));
}

// The fainter-than marks first, in table order, then the estimates: the
// flags are read only when the table has fainter-thans.
void add_points(PlotPicture& picture, const ObservationTable& table, int first, int last,
                const double* times)
{
    bool fainter_thans = table.fainter_count > 0;
    if (fainter_thans) {
        for (int index = first; index <= last; ++index)
            if (table.fainter[index])
                add_point(picture, table, index, times[index - first], PointMark::fainter_than);
    }
    for (int index = first; index <= last; ++index)
        if (!(fainter_thans && table.fainter[index]))
            add_point(picture, table, index, times[index - first], PointMark::estimate);
}

// A night's hours as the points' times, in double as they are placed.
static double night_hours[observation_capacity];

void make_night_picture(PlotPicture& picture, const PlotSettings& settings,
                        const ObservationTable& table, const NightRange& night)
{
    start_picture(picture, settings,
                  settings.universal_time ? TimeAxis::hours_ut : TimeAxis::hours_jst);
    picture.night_key = truncate_saturated(table.night_key[night.first]);
    std::int64_t hour_span = static_cast<std::int64_t>(night.hour_top) - night.hour_bottom;
    std::int64_t column_scale = axis_scale(settings.columns - first_point_column, hour_span);
    // Whole columns an hour: dividing by a span of 1 changes no bit.
    picture.time_scale = TimeScale{night.hour_bottom, static_cast<double>(column_scale), 1.0};
    add_value_axis(picture, night, value_row_scale(settings, night));
    add_hour_axis(picture, night, column_scale);
    for (int index = night.first; index <= night.last; ++index)
        night_hours[index - night.first] = table.hour[index];
    add_points(picture, table, night.first, night.last, night_hours);
}
