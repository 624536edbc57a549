// The calendar of a time stamp: its date and clock time, the Julian Date
// of the moment it names, and the date of the night it belongs to.
//
// A stamp's first twelve bytes are YYYYMMDDhhmm in Japan Standard Time.  It
// is a real date when they are all digits, YYYYMMDD is a day of the
// Gregorian calendar (years 0000 to 9999, leap years by the Gregorian rule),
// hh is 00 to 33 and mm is 00 to 59: observers write the hours after
// midnight as 24 to 33 on the evening's date, which are the next day's 00:00
// to 09:59.  The Julian Date counts days from noon UT, and UT = JST - 9 h:
// 2000-01-01 21:00 JST is 2000-01-01 12:00 UT, JD 2451545.0.
#pragma once

#include <cstddef>

struct StampDate {
    int year, month, day;  // as written; hours 24 to 33 keep the evening's date
    int hour, minute;
};

// True, with the parts in `date`, when the first twelve bytes of `stamp`
// are a real date by the rule above.  Reads no byte after the first that
// is not a digit, so a shorter NUL-ended stamp is safe.
bool read_stamp_date(const char* stamp, StampDate& date);

// True when year, month and day are a day of the Gregorian calendar.
bool is_calendar_day(int year, int month, int day);

// The day number of the calendar day: the Julian Date of its noon UT.
long long julian_day_number(int year, int month, int day);

// The Julian Date of the stamp, in double precision:
// julian_day_number() + ((hh - 21) * 60 + mm) / 1440.
double julian_date(const StampDate& date);

// The night the stamp belongs to, dated YYYYMMDD by the evening it begins:
// a clock time at or before 18:00 (and not written past 24) belongs to the
// night that began the evening before, as the night key has it.
int night_date(const StampDate& date);

// True, with YYYYMMDD in `date`, when the `length` bytes of `text` are
// eight digits that make a calendar day.
bool read_calendar_date(const char* text, std::size_t length, int& date);
