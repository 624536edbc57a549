/*
 * Turns a table of observations into one plot with whole Julian Days along its time axis. Records
 * whose stamp gives no date are squeezed out first, which leaves the table and `julian` aligned
 * index by index, and the later steps rely on that. The range then fixes the time scale, and the
 * axis search measures the columns its ticks would land on. The picture built from these is
 * written out last.
 */
#include "plot/season.h"

#include <cmath>
#include <cstring>

#include "input/julian_date.h"

// Compacts in place: `kept` never passes `index`, so a record is read before its slot can be
// overwritten. With three records and the second undated, the third moves to index 1 and position
// 2 is reported.
int keep_dated_records(ObservationTable& table, int count, double* julian, SkippedRecords& skipped)
{
    skipped.count = 0;
    int kept = 0;
    for (int index = 0; index < count; ++index) {
        StampDate date;
        if (!read_stamp_date(table.stamp[index], date)) {
            // The count goes on past the size of `named`, so whoever reads the array must stop at
            // the smaller of the two.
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
        // Before the first skip a record is already in its place, and memcpy must not be given
        // overlapping blocks.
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
    // Adding one keeps the top above the bottom even when all records share a day: a lone
    // 2451545.0 gives 2451545 to 2451546, so the span is never zero.
    season.jd_top = static_cast<std::int32_t>(std::floor(latest)) + 1;
    season.count = count;
    return season;
}

TimeScale season_time_scale(std::int32_t jd_bottom, std::int32_t jd_top, int columns)
{
    return TimeScale{jd_bottom, static_cast<double>(columns - first_point_column),
                     static_cast<double>(jd_top) - jd_bottom};
}

int season_column(double jd, std::int32_t jd_bottom, std::int32_t jd_top, int columns)
{
    return time_column(season_time_scale(jd_bottom, jd_top, columns), jd);
}

// The smallest multiple of `step` at or above `day` (days are positive).
static std::int64_t first_multiple(std::int64_t day, std::int64_t step)
{
    // Day 2457990 with step 20: 2458009 / 20 truncates to 122900, which gives 2458000.
    return (day + step - 1) / step * step;
}

// The digits a label needs: at least two, and enough that the first and
// the last tick differ in them, which all ticks between then do too.
static int label_digits(std::int64_t first_tick, std::int64_t last_tick)
{
    int digits = 2;
    // Ticks at 2457900 and 2458000 both end in 00, so a difference of exactly 100 already takes a
    // third digit.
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
        // With two digits, a tick at column 10 fills 9 and 10; the next, at 13, fills 12 and 13
        // and leaves 11 blank.
        if (column - before < axis.digits + 1)
            return false;
        before = column;
    }
    return true;
}

JdAxis choose_jd_axis(std::int32_t bottom, std::int32_t top, int columns)
{
    static const int mantissas[] = {1, 2, 5};
    // The loop needs no bound: for positive days, a step beyond `top` has its first multiple
    // beyond it too, which ends the search.
    for (std::int64_t decade = 1;; decade *= 10) {
        for (int mantissa : mantissas) {
            std::int64_t step = mantissa * decade;
            JdAxis axis{step, 2, first_multiple(bottom, step), 0};
            if (axis.first_tick > top)
                return JdAxis{1, 2, bottom, 1};  // no step fits: the bottom alone
            std::int64_t last_tick = top / step * step;
            // From 2457990 to 2458030 with step 10 this gives 5 ticks, labelled 90, 00, 10, 20 and
            // 30.
            axis.tick_count = static_cast<int>((last_tick - axis.first_tick) / step + 1);
            axis.digits = label_digits(axis.first_tick, last_tick);
            if (labels_stay_apart(axis, bottom, top, columns))
                return axis;
        }
    }
}

// Each tick on the axis and its label's characters, the last first,
// leftward from the tick's column.
static void add_jd_axis(PlotPicture& picture, const SeasonRange& season, const JdAxis& axis)
{
    PictureAxis& time = picture.time_axis;
    time.top = season.jd_top;
    time.bottom = season.jd_bottom;
    // At most ten digits tell two int32 days apart (see label_digits()).
    int digits = axis.digits < label_text_size ? axis.digits : label_text_size;
    for (int k = 0; k < axis.tick_count; ++k) {
        std::int64_t day = axis.first_tick + k * axis.step;
        int column = time_column(picture.time_scale, static_cast<double>(day));
        if (column < 0)
            continue;
        add_tick(time, column, hour_axis_row, false);
        PictureLabel& label = add_label(time, day, column - digits + 1, hour_label_row, digits);
        std::int64_t rest = day;
        // Leading zeros stay: 2458005 in two digits puts '5' in text[1], then '0' in text[0].
        for (int digit = 0; digit < digits; ++digit) {
            label.text[digits - 1 - digit] = static_cast<char>('0' + rest % 10);
            rest /= 10;
        }
    }
}

void make_season_picture(PlotPicture& picture, const PlotSettings& settings,
                         const ObservationTable& table, const SeasonRange& season,
                         const double* julian)
{
    start_picture(picture, settings, TimeAxis::julian_date);
    // Must come before add_jd_axis(), which reads this scale; it is the one choose_jd_axis()
    // measures with, so labels land where they were found to fit.
    picture.time_scale = season_time_scale(season.jd_bottom, season.jd_top, settings.columns);
    add_value_axis(picture, season.values, value_row_scale(settings, season.values));
    add_jd_axis(picture, season, choose_jd_axis(season.jd_bottom, season.jd_top, settings.columns));
    add_points(picture, table, 0, season.count - 1, julian);
}

void plot_season(const ObservationTable& table, int count, const double* julian,
                 const PlotSettings& settings, PlotPicture& picture, PlotGrid& grid,
                 RenderedPlot& rendered, OutputStream& console, OutputStream& plot_file)
{
    SeasonRange season = compute_season_range(table, count, julian);
    make_season_picture(picture, settings, table, season, julian);
    // The range line has to precede the blocks, as both go to the same console stream.
    write_range_line(console, picture);
    render_plot(console, plot_file, picture, grid, rendered);
}
