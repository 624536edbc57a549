#include "input/time_stamp.h"

#include "input/calendar.h"

static int digit_at(const char* stamp, int position)
{
    return static_cast<unsigned char>(stamp[position]) - '0';
}

// MMDD of the day before the stamp's date, or -1 when bytes 0-7 are not a
// real date.
static int previous_day_key(const char* stamp)
{
    int ymd = 0;
    if (!read_digits(stamp, 8, ymd))
        return -1;
    CalendarDay day{ymd / 10000, ymd / 100 % 100, ymd % 100};
    if (!is_calendar_day(day.year, day.month, day.day))
        return -1;
    CalendarDay before = previous_day(day);
    return before.month * 100 + before.day;
}

// The night rule: a record at or before the night's end belongs to the
// night that began the evening before, and its hour is counted past
// midnight.
constexpr float night_end = static_cast<float>(night_ends_at_hour);
constexpr float day_hours = static_cast<float>(hours_a_day);

// hh + mm/60: the minutes' part and the sum each rounded once in extended
// precision, then the sum rounded to single.
static constexpr float clock_hour(int hour, int minutes)
{
    constexpr long double one_sixtieth = 1.0L / 60.0L;
    return static_cast<float>(static_cast<float>(hour) + minutes * one_sixtieth);
}

// The hour of every clock time from 00:00 to 23:59, worked out once: real
// stamps take them from here, and only other digits are computed.
constexpr int clock_hours_a_day = hours_a_day;
constexpr int clock_minutes = minutes_an_hour;
struct ClockHours {
    float of[clock_hours_a_day][clock_minutes];
};

static constexpr ClockHours clock_hours = [] {
    ClockHours hours{};
    for (int hour = 0; hour < clock_hours_a_day; ++hour)
        for (int minutes = 0; minutes < clock_minutes; ++minutes)
            hours.of[hour][minutes] = clock_hour(hour, minutes);
    return hours;
}();

StampTime decode_time_stamp(const char* stamp)
{
    // MMDD as a float: every partial sum of the digits' worths is an integer
    // far below 2^24, so adding them as integers gives the same number.
    float key = static_cast<float>(1000 * digit_at(stamp, 4) + 100 * digit_at(stamp, 5) +
                                   10 * digit_at(stamp, 6) + digit_at(stamp, 7));

    int hour_digits = 10 * digit_at(stamp, 8) + digit_at(stamp, 9);
    int minutes = 10 * digit_at(stamp, 10) + digit_at(stamp, 11);
    bool clock_time = static_cast<unsigned>(hour_digits) < clock_hours_a_day &&
                      static_cast<unsigned>(minutes) < clock_minutes;
    float hour = clock_time ? clock_hours.of[hour_digits][minutes]
                            : clock_hour(hour_digits, minutes);

    if (!(hour > night_end)) {
        hour = hour + day_hours;
        int previous = previous_day_key(stamp);
        key = previous >= 0 ? static_cast<float>(previous) : key - 1.0f;
    }
    return StampTime{key, hour};
}
