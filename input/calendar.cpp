#include "input/calendar.h"

#include <cstdint>
#include <cstring>

// True when the eight bytes at `bytes` are all digits: each byte's high
// half is 3, and adding 6 to its low half carries into the high half only
// above 9.  No sum leaves its byte.
static bool eight_digits(const char* bytes)
{
    constexpr std::uint64_t ones = 0x0101010101010101;
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return (word & 0xF0 * ones) == 0x30 * ones &&
           ((word + 0x06 * ones) & 0xF0 * ones) == 0x30 * ones;
}

// The number the two digits at `text` write.
static int two_digits(const char* text)
{
    return (text[0] - '0') * 10 + (text[1] - '0');
}

StampShape read_stamp_shape(const char* stamp, StampDate& date)
{
    // The twelve bytes in two overlapping words of eight.
    if (!eight_digits(stamp) || !eight_digits(stamp + stamp_digits - 8))
        return StampShape::not_digits;
    date = StampDate{two_digits(stamp) * 100 + two_digits(stamp + 2), two_digits(stamp + 4),
                     two_digits(stamp + 6), two_digits(stamp + 8), two_digits(stamp + 10)};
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
