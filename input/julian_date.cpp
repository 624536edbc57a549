#include "input/julian_date.h"

constexpr int stamp_digits = 12;
constexpr int last_stamp_hour = 33;  // 09:59 the next morning, on the evening's date
constexpr int last_minute = 59;
constexpr int night_ends_at_minute = 18 * 60;  // a record at or before 18:00 is of last night
constexpr int hours_a_day = 24;
constexpr int minutes_a_day = 24 * 60;
// JST is UT + 9 h, and the Julian Date starts at noon UT: hour hh JST is
// hh - 21 hours after the day number's noon.
constexpr int hours_from_noon_ut = 9 + 12;

static bool is_leap_year(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

static int days_in_month(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap_year(year) ? 29 : days[month - 1];
}

bool is_calendar_day(int year, int month, int day)
{
    return year >= 0 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= days_in_month(year, month);
}

// The value of `count` digits at `text`; false at the first byte that is
// not a digit.
static bool read_digits(const char* text, int count, int& value)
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

bool read_stamp_date(const char* stamp, StampDate& date)
{
    int ymd = 0;
    int hhmm = 0;
    if (!read_digits(stamp, 8, ymd) || !read_digits(stamp + 8, stamp_digits - 8, hhmm))
        return false;
    date = StampDate{ymd / 10000, ymd / 100 % 100, ymd % 100, hhmm / 100, hhmm % 100};
    return is_calendar_day(date.year, date.month, date.day) && date.hour <= last_stamp_hour &&
           date.minute <= last_minute;
}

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
    int minutes = (date.hour - hours_from_noon_ut) * 60 + date.minute;
    return static_cast<double>(julian_day_number(date.year, date.month, date.day)) +
           minutes / static_cast<double>(minutes_a_day);
}

int night_date(const StampDate& date)
{
    int year = date.year;
    int month = date.month;
    int day = date.day;
    if (date.hour < hours_a_day && date.hour * 60 + date.minute <= night_ends_at_minute) {
        if (--day == 0) {
            if (--month == 0) {
                month = 12;
                --year;
            }
            day = days_in_month(year < 0 ? 0 : year, month);
        }
    }
    return year * 10000 + month * 100 + day;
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
