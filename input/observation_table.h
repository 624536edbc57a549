// The observation table and the reader that fills it from a data file.
//
// A data file is a sequence of records of four white-space-separated tokens:
// a name (unused), a time stamp, a value and a remark (unused).  CR bytes are
// dropped and a Ctrl-Z ends the input, the same on every platform.  Each
// record is decoded into the next entry of the table and echoed as
// "  %5.2f %7.3f \n" (hour of night, value); after the last record the
// entry that follows gets night key 0, the end marker.
#pragma once

#include <cstdio>

#include "common/output_stream.h"

constexpr int observation_capacity = 5000;  // entries, end marker included
constexpr int observation_max_records = observation_capacity - 1;

// Three parallel arrays, indexed by the record's position in the file.
struct ObservationTable {
    float night_key[observation_capacity];
    float hour[observation_capacity];
    float value[observation_capacity];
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
    int error;  // on read_error, the system's error
};

// Decodes the stamp and value fields of one record.  A value above 20 is
// taken as ten times too large and scaled by 0.1.
Observation decode_observation(const char* stamp_field, const char* value_field);

// Reads `data` to its end.  On too_many_records the first
// observation_max_records records are stored and echoed and the rest of the
// file is not read.
ReadResult read_observations(std::FILE* data, ObservationTable& table, OutputStream& console);
