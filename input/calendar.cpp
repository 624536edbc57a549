#include "input/calendar.h"

bool is_leap_year(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap_year(year) ? 29 : days[month - 1];
}

bool is_calendar_day(int year, int month, int day)
{
    return year >= 0 && year <= last_year && month >= 1 && month <= 12 && day >= 1 &&
           day <= days_in_month(year, month);
}

CalendarDay previous_day(CalendarDay day)
{
    if (day.day > 1)
        return CalendarDay{day.year, day.month, day.day - 1};
    if (day.month == 1)
        return CalendarDay{day.year - 1, 12, 31};
    return CalendarDay{day.year, day.month - 1, days_in_month(day.year, day.month - 1)};
}

bool read_digits(const char* text, int count, int& value)
{
    value = 0;
    for (int i = 0; i < count; ++i) {
        int digit = static_cast<unsigned char>(text[i]) - '0';
        if (digit < 0 || digit > 9)
            return false;
        value = value * 10 + digit;
    }
    return true;
}

StampShape read_stamp_shape(const char* stamp, StampDate& date)
{
    constexpr int date_digits = 8;  // YYYYMMDD
    int ymd = 0;
    int hhmm = 0;
    if (!read_digits(stamp, date_digits, ymd) ||
        !read_digits(stamp + date_digits, stamp_digits - date_digits, hhmm))
        return StampShape::not_digits;
    date = StampDate{ymd / 10000, ymd / 100 % 100, ymd % 100, hhmm / 100, hhmm % 100};
    if (!is_calendar_day(date.year, date.month, date.day))
        return StampShape::not_a_date;
    if (date.hour > last_stamp_hour)
        return StampShape::hour_too_large;
    if (date.minute > last_stamp_minute)
        return StampShape::minute_too_large;
    return StampShape::real_date;
}

bool read_stamp_date(const char* stamp, StampDate& date)
{
    return read_stamp_shape(stamp, date) == StampShape::real_date;
}
