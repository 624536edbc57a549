/*
 * Strips the sign, demands digits alone after it, then converts and range-checks.
 */
#include "driver/axis_answer.h"

#include <charconv>
#include <system_error>

bool parse_axis_answer(const char* token, std::size_t length, int low, int high, int& value)
{
    const char* digits = token;
    const char* end = token + length;
    bool negative = digits < end && *digits == '-';
    if (digits < end && (*digits == '+' || *digits == '-'))
        ++digits;
    if (digits == end)
        return false;
    // from_chars() accepts a minus of its own, so without this loop "+-5" would pass as -5.
    for (const char* p = digits; p < end; ++p)
        if (*p < '0' || *p > '9')
            return false;
    int magnitude = 0;
    // More digits than an int holds fail here through parsed.ec.
    std::from_chars_result parsed = std::from_chars(digits, end, magnitude);
    if (parsed.ec != std::errc() || parsed.ptr != end)
        return false;
    value = negative ? -magnitude : magnitude;
    return value >= low && value <= high;
}
