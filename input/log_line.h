// A line of an observing log, read as its observer writes it: one
// observation a line,
//
//     NAME STAMP VALUE [OBSERVER [REMARK...]]
//
// words separated by blanks or tabs.  Blank lines and lines whose first
// word starts with '#' are skipped without a word.
//
// STAMP is twelve digits or more, the first twelve a real date by the
// stamp's rule (input/calendar.h).  Its night key and hour of night are
// decode_time_stamp()'s.
//
// VALUE is an optional '<' (fainter than: the star was at least this
// faint), digits with at most one point, then an optional ':' (uncertain)
// and ASCII letters (a band such as V, a note).  The digits and the point
// are decoded as a data file's value field is (decode_observation()), so a
// plain value is the same float in both readings.
//
// Every other line is not an observation, for the reason it is given.  A
// line typed with an IME on is read no other way, but its reason says what
// happened: a value in full-width digits (０ to ９, in UTF-8 or Shift_JIS),
// or a full-width blank (U+3000) in the words the line was judged on,
// which a word holds as any other byte.
#pragma once

#include <cstddef>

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
    value_in_full_width_digits,
    split_by_full_width_blanks,
};

struct LogWord {
    const char* bytes;
    std::size_t length;
};

// The first four words of a line: name, stamp, value, observer.
constexpr int log_words_read = 4;
constexpr int name_word = 0;
constexpr int stamp_word = 1;
constexpr int value_word = 2;
constexpr int observer_word = 3;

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

// The two steps of read_log_line().  Splitting finds the first words, and
// is false, with the words unfinished, when a CR stands among them, which
// a copy of the line without its CRs must be split for instead; judging
// tells what the split line is.
bool split_log_words(const char* line, std::size_t length, LogLine& out);
void judge_log_words(LogLine& out);

// Writes `length` bytes of `line` into `spaced` (of as many bytes) with
// each full-width blank as as many ASCII blanks: the line the observer
// meant, its words at the same places.  False, with `spaced` unfinished,
// when the line holds none.
bool space_full_width_blanks(const char* line, std::size_t length, char* spaced);

// The reason a line is not an observation, such as "the time stamp 'Feb.'
// is not 12 digits", into `text`, which has reason_text_size bytes; its
// length.  A word is shown as far as its first 24 bytes, control bytes as
// '?'.
constexpr std::size_t reason_text_size = 96;
std::size_t describe_problem(const LogLine& line, char* text);
