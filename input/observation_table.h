// The observation table both readings fill, and the decoding of a record's
// stamp and value fields into an entry.
//
// Each entry keeps its night key, its hour of night, its value and the
// first twelve bytes of its stamp field, for its date (see
// input/julian_date.h).  A reading stores each record it keeps with
// keep_observation(), which also echoes it (see input/observation_echo.h).
#pragma once

#include <cstddef>

#include "common/output_stream.h"
#include "input/calendar.h"

constexpr int observation_capacity = 4999;  // entries: the records a run reads
constexpr int observation_max_records = observation_capacity;
constexpr std::size_t stamp_bytes_kept = stamp_digits;  // YYYYMMDDhhmm

// Parallel arrays, indexed by the record's position among those stored.
// Only an observing log has fainter-than estimates (see input/log_line.h):
// `fainter` is read only when fainter_count, which every reading sets, is
// above 0.
struct ObservationTable {
    float night_key[observation_capacity];
    float hour[observation_capacity];
    float value[observation_capacity];
    bool fainter[observation_capacity];  // the star was at least this faint
    int fainter_count;
    char stamp[observation_capacity]
              [stamp_bytes_kept];  // the stamp field's first 12 bytes, as read
};

// One entry of the table.
struct Observation {
    float night_key;
    float hour;
    float value;
};

enum class ReadStatus {
    complete,          // the whole file was read
    too_many_records,  // a record beyond observation_max_records was met
    read_error,        // the stream reported an error
};

struct ReadResult {
    int count;  // records stored (and echoed)
    ReadStatus status;
    int error;          // on read_error, the system's error
    int marked_values;  // stored values with marks (see parse_decimal_field())
};

// Decodes the stamp and value fields of one record.  A value above 20 is
// taken as ten times too large and scaled by 0.1.
Observation decode_observation(const char* stamp_field, const char* value_field);
// The same, and whether the value holds marks (see parse_decimal_field()).
Observation decode_observation(const char* stamp_field, const char* value_field, bool& marked);

// Stores the observation, the first twelve bytes of its stamp field and
// whether it is a fainter-than estimate into entry `index`, and echoes it
// (echo_observation()).
void keep_observation(ObservationTable& table, int index, const Observation& entry,
                      const char* stamp_field, bool fainter, OutputStream& console);
