// The observation table and the reader that fills it from a data file.
//
// A data file is a sequence of records of four white-space-separated tokens:
// a name (unused), a time stamp, a value and a remark (unused).  CR bytes are
// dropped and a Ctrl-Z ends the input, the same on every platform.  Each
// record is decoded into the next entry of the table and echoed as
// "  %5.2f %7.3f \n" (hour of night, value); after the last record the
// entry that follows gets night key 0, the end marker.  Each entry also keeps
// the first twelve bytes of its stamp field, for its date (see
// input/julian_date.h).  A selection keeps only the records of one star, or
// of one observer, or of a range of nights, or of any of them together: the
// others are read past, neither stored nor echoed nor counted.
#pragma once

#include <cstddef>
#include <cstdio>

#include "common/output_stream.h"
#include "input/calendar.h"

constexpr int observation_capacity = 5000;  // entries, end marker included
constexpr int observation_max_records = observation_capacity - 1;
constexpr std::size_t stamp_bytes_kept = stamp_digits;  // YYYYMMDDhhmm

// Parallel arrays, indexed by the record's position among those stored.
// Only an observing log has fainter-than estimates (see input/log_line.h):
// `fainter` is set for each of its records, and read only when
// fainter_count, which every reading sets, is above 0.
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

// The records a reading keeps: those whose name (the first word) is `star`
// and whose observer (the fourth word) is `observer`, each where it is not
// null, and whose night, dated YYYYMMDD by the evening it begins
// (night_date()), is not before `from_date` nor after `to_date`, each where
// it is not 0; a stamp that is not a real date is outside every such range.
// ASCII letters are compared without regard to case, every other byte
// exactly.
struct RecordSelection {
    const char* star;
    std::size_t star_length;
    const char* observer;
    std::size_t observer_length;
    int from_date;
    int to_date;
};

constexpr RecordSelection every_record{nullptr, 0, nullptr, 0, 0, 0};

// True when the selection has a range of nights.
constexpr bool selects_dates(const RecordSelection& selection)
{
    return selection.from_date != 0 || selection.to_date != 0;
}

// True when the night of `stamp` lies in the selection's range of nights.
bool is_in_dates(const RecordSelection& selection, const char* stamp);

// True when the `length` bytes of `word` are `name`, by the rule above.
bool word_is(const char* word, std::size_t length, const char* name, std::size_t name_length);

// Decodes the stamp and value fields of one record.  A value above 20 is
// taken as ten times too large and scaled by 0.1.
Observation decode_observation(const char* stamp_field, const char* value_field);
// The same, and whether the value holds marks (see parse_decimal_field()).
Observation decode_observation(const char* stamp_field, const char* value_field, bool& marked);

// Reads `data` to its end.  On too_many_records the first
// observation_max_records records are stored and echoed and the rest of the
// file is not read.  With a selection, a record is one too many only when
// it is selected.
ReadResult read_observations(std::FILE* data, ObservationTable& table, OutputStream& console,
                             const RecordSelection& selection = every_record);

// "  %5.2f %7.3f \n" of the entry's hour and value, written to the console.
void echo_observation(OutputStream& console, const Observation& entry);
