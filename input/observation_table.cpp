/*
 * Decodes a record's fields into an entry and, as a separate step, stores the entry across the
 * table's parallel arrays. Decoding touches no table, so a caller can still drop an entry before
 * keep_observation() stores it.
 */
#include "input/observation_table.h"

#include <cstring>

#include "input/decimal_field.h"
#include "input/observation_echo.h"
#include "input/time_stamp.h"

// A value above this is taken as written in tenths (125 for 12.5) and
// scaled once: a value above 200 stays above it after scaling.
constexpr float largest_plain_value = 20.0f;
// A long double, so that 125 * 0.1 is formed in the wider type before it is narrowed to float.
constexpr long double tenths = 0.1L;

Observation decode_observation(const char* stamp_field, const char* value_field)
{
    bool marked;
    return decode_observation(stamp_field, value_field, marked);
}

Observation decode_observation(const char* stamp_field, const char* value_field, bool& marked)
{
    StampTime time = decode_time_stamp(stamp_field);
    float value = parse_decimal_field(value_field, marked);
    if (value > largest_plain_value)
        value = static_cast<float>(value * tenths);
    return Observation{time.night_key, time.hour, value};
}

void keep_observation(ObservationTable& table, int index, const Observation& entry,
                      const char* stamp_field, bool fainter, OutputStream& console)
{
    table.night_key[index] = entry.night_key;
    table.hour[index] = entry.hour;
    table.value[index] = entry.value;
    table.fainter[index] = fainter;
    // Twelve bytes are copied however short the text is, and no NUL is added: code using `stamp`
    // must go by stamp_bytes_kept.
    std::memcpy(table.stamp[index], stamp_field, stamp_bytes_kept);
    echo_observation(console, entry, fainter);
}
