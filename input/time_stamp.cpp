#include "input/time_stamp.h"

static int digit_at(const char* stamp, int position)
{
    return static_cast<unsigned char>(stamp[position]) - '0';
}

static bool is_leap_year(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

static int days_in_month(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap_year(year) ? 29 : days[month - 1];
}

// MMDD of the day before the stamp's date, or -1 when bytes 0-7 are not a
// real date.
static int previous_day_key(const char* stamp)
{
    for (int position = 0; position < 8; ++position) {
        int digit = digit_at(stamp, position);
        if (digit < 0 || digit > 9)
            return -1;
    }
    int year = digit_at(stamp, 0) * 1000 + digit_at(stamp, 1) * 100 + digit_at(stamp, 2) * 10 +
               digit_at(stamp, 3);
    int month = digit_at(stamp, 4) * 10 + digit_at(stamp, 5);
    int day = digit_at(stamp, 6) * 10 + digit_at(stamp, 7);
    if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month))
        return -1;
    if (day > 1)
        return month * 100 + day - 1;
    if (month == 1)
        return 1231;
    return (month - 1) * 100 + days_in_month(year, month - 1);
}

// The night rule: a record at or before this hour belongs to the night that
// began the evening before, and its hour is counted past midnight.
constexpr float night_ends_at_hour = 18.0f;
constexpr float hours_a_day = 24.0f;

// hh + mm/60: the minutes' part and the sum each rounded once in extended
// precision, then the sum rounded to single.
static constexpr float clock_hour(int hour, int minutes)
{
    constexpr long double one_sixtieth = 1.0L / 60.0L;
    return static_cast<float>(static_cast<float>(hour) + minutes * one_sixtieth);
}

// The hour of every clock time from 00:00 to 23:59, worked out once: real
// stamps take them from here, and only other digits are computed.
constexpr int clock_hours_a_day = 24;
constexpr int clock_minutes = 60;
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

    if (!(hour > night_ends_at_hour)) {
        hour = hour + hours_a_day;
        int previous = previous_day_key(stamp);
        key = previous >= 0 ? static_cast<float>(previous) : key - 1.0f;
    }
    return StampTime{key, hour};
}
