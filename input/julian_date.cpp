#include "input/julian_date.h"

constexpr int minutes_a_day = hours_a_day * minutes_an_hour;
// The Julian Date starts at noon UT: hour hh JST is hh - 21 hours after
// the day number's noon.
constexpr int hours_from_noon_ut = jst_hours_ahead_of_ut + 12;

// The Gregorian calendar's day number by whole-number arithmetic: the year
// is counted from March, so that the leap day ends it, and from 4800 BC,
// so that every quotient is of a positive number.
long long julian_day_number(int year, int month, int day)
{
    long long march_based = month < 3 ? 1 : 0;
    long long y = year + 4800LL - march_based;
    long long m = month + 12 * march_based - 3;
    return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

double julian_date(const StampDate& date)
{
    int minutes = (date.hour - hours_from_noon_ut) * minutes_an_hour + date.minute;
    return static_cast<double>(julian_day_number(date.year, date.month, date.day)) +
           minutes / static_cast<double>(minutes_a_day);
}

int night_date(const StampDate& date)
{
    CalendarDay night{date.year, date.month, date.day};
    if (date.hour < hours_a_day &&
        date.hour * minutes_an_hour + date.minute <= night_ends_at_hour * minutes_an_hour)
        night = previous_day(night);
    return night.year * 10000 + night.month * 100 + night.day;
}

bool read_calendar_date(const char* text, std::size_t length, int& date)
{
    int ymd = 0;
    if (length != 8 || !read_digits(text, 8, ymd) ||
        !is_calendar_day(ymd / 10000, ymd / 100 % 100, ymd % 100))
        return false;
    date = ymd;
    return true;
}
