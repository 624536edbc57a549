#include "plot/season.h"

#include <cmath>
#include <cstring>

#include "input/julian_date.h"
#include "plot/render.h"

int keep_dated_records(ObservationTable& table, int count, double* julian, SkippedRecords& skipped)
{
    skipped.count = 0;
    int kept = 0;
    for (int index = 0; index < count; ++index) {
        StampDate date;
        if (!read_stamp_date(table.stamp[index], date)) {
            if (skipped.count < season_skips_named) {
                SkippedRecord& named = skipped.named[skipped.count];
                named.position = index + 1;
                std::memcpy(named.stamp, table.stamp[index], stamp_bytes_kept);
                named.stamp[stamp_bytes_kept] = '\0';
            }
            ++skipped.count;
            continue;
        }
        julian[kept] = julian_date(date);
        if (kept != index) {
            table.night_key[kept] = table.night_key[index];
            table.hour[kept] = table.hour[index];
            table.value[kept] = table.value[index];
            table.fainter[kept] = table.fainter[index];
            std::memcpy(table.stamp[kept], table.stamp[index], stamp_bytes_kept);
        }
        ++kept;
    }
    return kept;
}

SeasonRange compute_season_range(const ObservationTable& table, int count, const double* julian)
{
    double earliest = julian[0];
    double latest = julian[0];
    for (int index = 1; index < count; ++index) {
        if (julian[index] < earliest)
            earliest = julian[index];
        if (julian[index] > latest)
            latest = julian[index];
    }
    SeasonRange season;
    season.values = compute_night_range(table, 0, count - 1);
    season.jd_bottom = static_cast<std::int32_t>(std::floor(earliest));
    season.jd_top = static_cast<std::int32_t>(std::floor(latest)) + 1;
    season.count = count;
    return season;
}

constexpr double first_point_column_centre = first_point_column + 0.5;

int season_column(double jd, std::int32_t jd_bottom, std::int32_t jd_top, int columns)
{
    double span = static_cast<double>(jd_top) - jd_bottom;
    return point_cell((jd - jd_bottom) * static_cast<double>(columns - first_point_column) / span +
                      first_point_column_centre);
}

// The smallest multiple of `step` at or above `day` (days are positive).
static std::int64_t first_multiple(std::int64_t day, std::int64_t step)
{
    return (day + step - 1) / step * step;
}

// The digits a label needs: at least two, and enough that the first and
// the last tick differ in them, which all ticks between then do too.
static int label_digits(std::int64_t first_tick, std::int64_t last_tick)
{
    int digits = 2;
    for (std::int64_t power = 100; last_tick - first_tick >= power; power *= 10)
        ++digits;
    return digits;
}

// True when each tick's label keeps a blank before the next one's: labels
// end under their ticks, so the ticks must lie digits + 1 columns apart.
static bool labels_stay_apart(const JdAxis& axis, std::int32_t bottom, std::int32_t top,
                              int columns)
{
    // More ticks than point columns put two on one column.
    if (axis.tick_count > columns - first_point_column + 1)
        return false;
    int before = season_column(static_cast<double>(axis.first_tick), bottom, top, columns);
    for (int k = 1; k < axis.tick_count; ++k) {
        std::int64_t day = axis.first_tick + k * axis.step;
        int column = season_column(static_cast<double>(day), bottom, top, columns);
        if (column - before < axis.digits + 1)
            return false;
        before = column;
    }
    return true;
}

JdAxis choose_jd_axis(std::int32_t bottom, std::int32_t top, int columns)
{
    static const int mantissas[] = {1, 2, 5};
    for (std::int64_t decade = 1;; decade *= 10) {
        for (int mantissa : mantissas) {
            std::int64_t step = mantissa * decade;
            JdAxis axis{step, 2, first_multiple(bottom, step), 0};
            if (axis.first_tick > top)
                return JdAxis{1, 2, bottom, 1};  // no step fits: the bottom alone
            std::int64_t last_tick = top / step * step;
            axis.tick_count = static_cast<int>((last_tick - axis.first_tick) / step + 1);
            axis.digits = label_digits(axis.first_tick, last_tick);
            if (labels_stay_apart(axis, bottom, top, columns))
                return axis;
        }
    }
}

// The label's characters, the last first, leftward from the tick's column.
static void draw_jd_labels(PlotGrid& grid, const SeasonRange& season, const JdAxis& axis,
                           int columns)
{
    for (int k = 0; k < axis.tick_count; ++k) {
        std::int64_t day = axis.first_tick + k * axis.step;
        int column = season_column(static_cast<double>(day), season.jd_bottom, season.jd_top,
                                   columns);
        if (column < 0)
            continue;
        put_cell(grid, column, hour_axis_row, '+');
        std::int64_t rest = day;
        for (int digit = 0; digit < axis.digits; ++digit) {
            put_cell(grid, column - digit, hour_label_row, static_cast<char>('0' + rest % 10));
            rest /= 10;
        }
    }
}

// The cells of a season's points, worked out before they are drawn.
static int season_cells[observation_capacity];

void draw_season_plot(PlotGrid& grid, const RunSettings& settings, const ObservationTable& table,
                      const SeasonRange& season, const double* julian)
{
    clear_grid(grid, settings);
    std::int64_t row_scale = value_row_scale(settings, season.values);
    draw_value_labels(grid, season.values, row_scale);
    draw_jd_labels(grid, season, choose_jd_axis(season.jd_bottom, season.jd_top, settings.columns),
                   settings.columns);
    for (int index = 0; index < season.count; ++index) {
        int column = season_column(julian[index], season.jd_bottom, season.jd_top,
                                   settings.columns);
        int row = value_point_row(season.values, table.value[index], row_scale);
        season_cells[index] = column < 0 || row < 0
                                  ? -1
                                  : static_cast<int>(cell_index(static_cast<std::size_t>(column),
                                                                static_cast<std::size_t>(row)));
    }
    draw_point_marks(grid, table, 0, season.count - 1, season_cells);
}

static void write_range_line(OutputStream& console, const SeasonRange& season)
{
    char line[32 + 4 * int_text_size];  // its text and four numbers
    char* place = append_text(line, "\nY max=");
    place = append_int(place, season.values.value_top);
    place = append_text(place, " min=");
    place = append_int(place, season.values.value_bottom);
    place = append_text(place, " / JD max=");
    place = append_int(place, season.jd_top);
    place = append_text(place, " min=");
    place = append_int(place, season.jd_bottom);
    place = append_text(place, "\n\n");
    output_bytes(console, line, static_cast<std::size_t>(place - line));
}

void plot_season(const ObservationTable& table, int count, const double* julian,
                 const RunSettings& settings, PlotGrid& grid, OutputStream& console,
                 OutputStream& plot_file)
{
    SeasonRange season = compute_season_range(table, count, julian);
    write_range_line(console, season);
    draw_season_plot(grid, settings, table, season, julian);
    render_season_plot(console, plot_file, grid, settings, season.jd_bottom, season.jd_top, count);
}
