// The observation table and the reader that fills it from a data file.
//
// A data file is a sequence of records of four tokens: a name (unused), a
// time stamp, a value and a remark (unused).  The file is read as bytes with
// text rules applied here, the same on every platform: every CR byte is
// dropped wherever it stands, the first Ctrl-Z (0x1A) ends the input, and
// tokens are separated by blank, tab, LF, VT and FF.  Line breaks are white
// space like any other, so records are simply four tokens at a time.
//
// Each token lands in a 32-byte field buffer (31 bytes and a NUL; the rest of
// a longer token is skipped).  The buffers live for the whole read: a short
// record leaves the later buffers holding the previous record's text, and a
// short token overwrites only its own bytes and NUL.
//
// For every record the reader stores night key, hour of night and value in
// the next entry, echoes "  %5.2f %7.3f \n" with hour and value, and after the
// last record sets the night key of the following entry to 0 (end marker).
#pragma once

#include <cstdio>

#include "common/output_stream.h"

constexpr int observation_capacity = 5000;                 // entries, end marker included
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
};

// Decodes the stamp and value fields of one record.  A value above 20 is
// taken as ten times too large and scaled by 0.1.
Observation decode_observation(const char* stamp_field, const char* value_field);

// Reads `data` to its end.  On too_many_records the first
// observation_max_records records are stored and echoed and the rest of the
// file is not read.
ReadResult read_observations(std::FILE* data, ObservationTable& table, OutputStream& console);
