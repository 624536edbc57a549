// The calendar and the clock every reading and plot shares: the Gregorian
// calendar of the years a stamp can write, the shape of a stamp, the hour
// that ends a night, and the hours Japan Standard Time is ahead of UT.
//
// A stamp's first twelve bytes are YYYYMMDDhhmm in JST.  It is a real date
// when they are all digits, YYYYMMDD is a day of the Gregorian calendar
// (years 0000 to 9999, leap years by the Gregorian rule), hh is 00 to 33
// and mm is 00 to 59: observers write the hours after midnight as 24 to 33
// on the evening's date, which are the next day's 00:00 to 09:59.  A record
// taken at or before 18:00 belongs to the night that began the evening
// before.
#pragma once

constexpr int stamp_digits = 12;  // YYYYMMDDhhmm; a log's further digits are not read
constexpr int last_stamp_hour = 33;
constexpr int last_stamp_minute = 59;
constexpr int hours_a_day = 24;
constexpr int minutes_an_hour = 60;
constexpr int night_ends_at_hour = 18;  // a record at or before 18:00 is of the night before
constexpr int jst_hours_ahead_of_ut = 9;
constexpr int last_year = 9999;  // the largest a stamp's four digits write

inline bool is_leap_year(int year);

// The days of `month` (1 to 12) in `year`.
inline int days_in_month(int year, int month);

// True when year, month and day are a day of the Gregorian calendar, in
// the years 0000 to 9999.
inline bool is_calendar_day(int year, int month, int day);

struct CalendarDay {
    int year, month, day;
};

// The day before a calendar day; the day before 0000-01-01 is -0001-12-31.
inline CalendarDay previous_day(CalendarDay day);

struct StampDate {
    int year, month, day;  // as written; hours 24 to 33 keep the evening's date
    int hour, minute;
};

// What the first twelve bytes of a stamp are, by the rule above, tested in
// this order.
enum class StampShape { real_date, not_digits, not_a_date, hour_too_large, minute_too_large };

// The shape of the stamp's first twelve bytes, with their parts in `date`
// once they are digits.  `stamp` holds at least 12 bytes; all 12 are read,
// also those after a NUL that ends a shorter stamp.
StampShape read_stamp_shape(const char* stamp, StampDate& date);

// True, with the parts in `date`, when the stamp is a real date; reads
// the twelve bytes as read_stamp_shape() does.
bool read_stamp_date(const char* stamp, StampDate& date);

// True, with the value in `value`, when the `count` bytes at `text` are
// digits; reads no byte after the first that is not one.
inline bool read_digits(const char* text, int count, int& value);

// How the calendar is built.  It is inline, so that the stamp decoder,
// which asks it for every record, pays no call.

inline bool is_leap_year(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

inline int days_in_month(int year, int month)
{
    constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap_year(year) ? 29 : days[month - 1];
}

inline bool is_calendar_day(int year, int month, int day)
{
    return year >= 0 && year <= last_year && month >= 1 && month <= 12 && day >= 1 &&
           day <= days_in_month(year, month);
}

inline CalendarDay previous_day(CalendarDay day)
{
    if (day.day > 1)
        return CalendarDay{day.year, day.month, day.day - 1};
    if (day.month == 1)
        return CalendarDay{day.year - 1, 12, 31};
    return CalendarDay{day.year, day.month - 1, days_in_month(day.year, day.month - 1)};
}

inline bool read_digits(const char* text, int count, int& value)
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
