// The moments of a real-dated stamp (see input/calendar.h): the Julian Date
// of the moment it names, and the date of the night it belongs to.
//
// The Julian Date counts days from noon UT, and UT = JST - 9 h: 2000-01-01
// 21:00 JST is 2000-01-01 12:00 UT, JD 2451545.0.
#pragma once

#include <cstddef>

#include "input/calendar.h"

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
