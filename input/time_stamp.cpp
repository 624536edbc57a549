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

StampTime decode_time_stamp(const char* stamp)
{
    float key = static_cast<float>(1000 * digit_at(stamp, 4));
    key = key + static_cast<float>(100 * digit_at(stamp, 5));
    key = key + static_cast<float>(10 * digit_at(stamp, 6));
    key = key + static_cast<float>(digit_at(stamp, 7));

    constexpr long double one_sixtieth = 1.0L / 60.0L;
    float hour = static_cast<float>(10 * digit_at(stamp, 8) + digit_at(stamp, 9));
    int minutes = 10 * digit_at(stamp, 10) + digit_at(stamp, 11);
    hour = static_cast<float>(hour + minutes * one_sixtieth);

    if (!(hour > night_ends_at_hour)) {
        hour = hour + hours_a_day;
        int previous = previous_day_key(stamp);
        key = previous >= 0 ? static_cast<float>(previous) : key - 1.0f;
    }
    return StampTime{key, hour};
}
