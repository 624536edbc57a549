// The reading of an observing log (--log): its lines, each read by
// read_log_line() (input/log_line.h), under the text rules of
// input/byte_blocks.h; a UTF-8 byte-order mark at the start is skipped and
// lines are ended by LF.
//
// The log's words are in one encoding, UTF-8 or Shift_JIS: UTF-8 after a
// byte-order mark; else the first line read for its words (with a star
// selected, of those that may be its lines) that holds a byte above 0x7F
// and is valid text in either as a whole tells which (UTF-8 first: see
// common/text_encoding.h), whether it is an observation or not.  The notes
// show the reasons' quoted words in it.
//
// Every line that is not an observation is counted, and the first
// log_problems_named of them are kept with their line number and reason.
// A selection (input/record_selection.h) is applied before a line is
// judged: a line of another star or observer is passed over whatever it
// holds.  Of a line longer than a block only its first block is read.
#pragma once

#include <cstdio>

#include "common/output_stream.h"
#include "common/text_encoding.h"
#include "input/log_line.h"
#include "input/observation_table.h"
#include "input/record_selection.h"

constexpr int log_problems_named = 10;

struct NamedProblem {
    long long line;  // counted from 1
    char reason[reason_text_size];
    std::size_t reason_length;
};

struct LogProblems {
    long long count;  // lines that are not observations
    NamedProblem named[log_problems_named];
    TextEncoding encoding;  // the log's, UTF-8 when no line tells
};

// Reads the log `data` to its end: each selected observation into the next
// entry of the table and echoed as the four-word reading's records are, a
// fainter-than estimate with '<' just before its number; the lines that are
// not observations into `problems`.  The statuses are read_observations()'s.
ReadResult read_log(std::FILE* data, ObservationTable& table, OutputStream& console,
                    const RecordSelection& selection, LogProblems& problems);
