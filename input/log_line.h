// An observing log, read as its observer writes it: one observation a line,
//
//     NAME STAMP VALUE [OBSERVER [REMARK...]]
//
// words separated by blanks or tabs, lines ended by LF.  CR bytes are
// dropped wherever they stand and a Ctrl-Z ends the input, as in a data
// file; a UTF-8 byte-order mark at the start is skipped.  Blank lines and
// lines whose first word starts with '#' are skipped without a word.
//
// STAMP is twelve digits or more, the first twelve read as YYYYMMDDhhmm in
// JST: a real date, hour 00 to 33 (observers write the hours after midnight
// as 24 to 33 on the evening's date), minute 00 to 59.  Its night key and
// hour of night are decode_time_stamp()'s.
//
// VALUE is an optional '<' (fainter than: the star was at least this
// faint), digits with at most one point, then an optional ':' (uncertain)
// and ASCII letters (a band such as V, a note).  The digits and the point
// are decoded as a data file's value field is (decode_observation()), so a
// plain value is the same float in both readings.
//
// Every other line is not an observation: it is counted, and the first
// log_problems_named of them are kept with their line number and reason.
// A selection is applied before a line is judged: a line of another star or
// observer is passed over whatever it holds.  Lines are read in blocks of
// log_block_size bytes; of a longer line only its first block is read.
#pragma once

#include <cstddef>
#include <cstdio>

#include "common/output_stream.h"
#include "input/observation_table.h"

enum class LineKind : unsigned char { observation, skipped, not_observation };

// Why a line is not an observation.
enum class LineProblem : unsigned char {
    none,
    no_stamp,
    stamp_not_digits,
    stamp_not_a_date,
    stamp_hour,
    stamp_minute,
    no_value,
    value_without_digits,
    value_with_two_points,
    value_going_on,  // a byte that is no mark after the number
};

struct LogWord {
    const char* bytes;
    std::size_t length;
};

// The first four words of a line: name, stamp, value, observer.
constexpr int log_words_read = 4;

struct LogLine {
    LineKind kind;
    LineProblem problem;  // for not_observation
    int problem_detail;   // the hour or the minute, or the byte after the number
    Observation observation;
    bool fainter;
    bool uncertain;
    int word_count;  // up to log_words_read
    LogWord words[log_words_read];
};

// Reads one line: `length` bytes without their LF and with no CR.  The
// words point into `line`.
void read_log_line(const char* line, std::size_t length, LogLine& out);

// The reason a line is not an observation, such as "the time stamp 'Feb.'
// is not 12 digits", into `text`, which has reason_text_size bytes; its
// length.  A word is shown as far as its first 24 bytes, control bytes as
// '?'.
constexpr std::size_t reason_text_size = 96;
std::size_t describe_problem(const LogLine& line, char* text);

constexpr int log_problems_named = 10;
constexpr std::size_t log_block_size = 1 << 17;

struct NamedProblem {
    long long line;  // counted from 1
    char reason[reason_text_size];
    std::size_t reason_length;
};

struct LogProblems {
    long long count;  // lines that are not observations
    NamedProblem named[log_problems_named];
};

// Reads the log `data` to its end: each selected observation into the next
// entry of the table and echoed as the data file's records are, a
// fainter-than estimate with '<' just before its number; the lines that are
// not observations into `problems`.  The table's end marker and the
// reading's statuses are read_observations()'s.
ReadResult read_log(std::FILE* data, ObservationTable& table, OutputStream& console,
                    const RecordSelection& selection, LogProblems& problems);

// The echo line of a fainter-than estimate: "  %5.2f " of the hour, then
// '<' and the value's "%.3f", the two right-aligned in seven characters.
void echo_fainter_observation(OutputStream& console, const Observation& entry);
