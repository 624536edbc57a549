#include "input/log_line.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "common/text_encoding.h"
#include "input/byte_blocks.h"
#include "input/calendar.h"
#include "input/low_bytes.h"

constexpr std::size_t value_text_size = 32;  // the number's bytes the parser reads, and a NUL

static bool is_digit(unsigned char byte)
{
    return byte >= '0' && byte <= '9';
}

static bool is_letter(unsigned char byte)
{
    unsigned char folded = static_cast<unsigned char>(byte | 0x20);
    return folded >= 'a' && folded <= 'z';
}

// What each byte is to the splitting of a line into words.
enum LineByte : unsigned char { word_byte, gap_byte, line_carriage_return };

struct LineBytes {
    LineByte of[256];
};

static constexpr LineBytes line_bytes = [] {
    LineBytes kinds{};
    kinds.of[static_cast<unsigned char>(' ')] = gap_byte;
    kinds.of[static_cast<unsigned char>('\t')] = gap_byte;
    kinds.of[carriage_return] = line_carriage_return;
    return kinds;
}();

// Where the splitting of a line stands: the byte after the last gap, and
// the words so far.
struct Splitting {
    std::size_t word_start;
    bool clean;  // no CR met among the words
};

// Takes the byte at `at`, one below 0x21: a gap ends the word before it,
// if any; true once the line's words are all found.
static bool take_low_byte(const char* line, std::size_t at, Splitting& split, LogLine& out)
{
    LineByte kind = line_bytes.of[static_cast<unsigned char>(line[at])];
    if (kind == word_byte)
        return false;  // another control byte belongs to its word
    if (kind == line_carriage_return) {
        split.clean = false;
        return true;
    }
    if (at > split.word_start)
        out.words[out.word_count++] = LogWord{line + split.word_start, at - split.word_start};
    split.word_start = at + 1;
    return out.word_count == log_words_read;
}

// The line is scanned eight bytes at a time for its bytes below 0x21, and
// its last bytes one at a time; no byte after the line is read.
bool split_log_words(const char* line, std::size_t length, LogLine& out)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(line);
    Splitting split{0, true};
    out.word_count = 0;
    std::size_t at = 0;
    for (; at + 8 <= length; at += 8)
        for (std::uint64_t low = low_bytes(bytes + at); low != 0; low &= low - 1)
            if (take_low_byte(line, at + static_cast<std::size_t>(std::countr_zero(low)) / 8, split,
                              out))
                return split.clean;
    for (; at < length; ++at)
        if (bytes[at] < 0x21 && take_low_byte(line, at, split, out))
            return split.clean;
    if (length > split.word_start)
        out.words[out.word_count++] = LogWord{line + split.word_start, length - split.word_start};
    return true;
}

static void refuse(LogLine& out, LineProblem problem, int detail = 0)
{
    out.kind = LineKind::not_observation;
    out.problem = problem;
    out.problem_detail = detail;
}

// The stamp's problem, or none: its first twelve bytes by the stamp's
// rule, and every byte after them a digit.
static LineProblem check_stamp(const LogWord& stamp, int& detail)
{
    if (stamp.length < stamp_bytes_kept)
        return LineProblem::stamp_not_digits;
    for (std::size_t i = stamp_bytes_kept; i < stamp.length; ++i)
        if (!is_digit(static_cast<unsigned char>(stamp.bytes[i])))
            return LineProblem::stamp_not_digits;
    StampDate date;
    switch (read_stamp_shape(stamp.bytes, date)) {
    case StampShape::real_date:
        return LineProblem::none;
    case StampShape::not_digits:
        return LineProblem::stamp_not_digits;
    case StampShape::not_a_date:
        return LineProblem::stamp_not_a_date;
    case StampShape::hour_too_large:
        detail = date.hour;
        return LineProblem::stamp_hour;
    case StampShape::minute_too_large:
        detail = date.minute;
        return LineProblem::stamp_minute;
    }
    return LineProblem::none;
}

// A full-width blank: U+3000 in UTF-8 (E3 80 80, whose first byte is no
// other character's), or in Shift_JIS 81 40, looked for only where the
// bytes are no UTF-8, since there 81 40 can end another character.

// True when the bytes hold a byte of 0x80 or above that is not in a
// well-formed UTF-8 sequence (lead byte and continuation bytes alone).
static bool is_not_utf8(const unsigned char* bytes, std::size_t length)
{
    for (std::size_t at = 0; at < length;) {
        unsigned char byte = bytes[at++];
        std::size_t more = byte < 0x80    ? 0
                           : byte >= 0xF0 ? 3
                           : byte >= 0xE0 ? 2
                           : byte >= 0xC2 ? 1
                                          : 4;
        if (more == 4)
            return true;
        for (; more > 0; --more, ++at)
            if (at >= length || (bytes[at] & 0xC0) != 0x80)
                return true;
    }
    return false;
}

// The length of the full-width blank at `at`, or 0; `shift_jis` tells how
// the bytes are read, a Shift_JIS character's two bytes stepped over whole.
static std::size_t full_width_blank(const unsigned char* bytes, std::size_t length, std::size_t at,
                                    bool shift_jis)
{
    return full_width_blank_length(bytes, length, at,
                                   shift_jis ? TextEncoding::shift_jis : TextEncoding::utf8);
}

// The bytes of the character at `at` as the reading of full-width blanks
// steps over it.
static std::size_t step_length(const unsigned char* bytes, std::size_t length, std::size_t at,
                               bool shift_jis)
{
    return shift_jis && is_shift_jis_lead(bytes[at]) && at + 1 < length ? 2 : 1;
}

bool space_full_width_blanks(const char* line, std::size_t length, char* spaced)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(line);
    bool shift_jis = is_not_utf8(bytes, length);
    bool found = false;
    for (std::size_t at = 0; at < length;) {
        std::size_t blank = full_width_blank(bytes, length, at, shift_jis);
        std::size_t step = blank > 0 ? blank : step_length(bytes, length, at, shift_jis);
        if (blank > 0)
            std::memset(spaced + at, ' ', blank);
        else
            std::memcpy(spaced + at, line + at, step);
        found = found || blank > 0;
        at += step;
    }
    return found;
}

// True when `word` holds a full-width blank.
static bool holds_full_width_blank(const LogWord& word)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(word.bytes);
    bool shift_jis = is_not_utf8(bytes, word.length);
    for (std::size_t at = 0; at < word.length; at += step_length(bytes, word.length, at, shift_jis))
        if (full_width_blank(bytes, word.length, at, shift_jis) > 0)
            return true;
    return false;
}

// True when a full-width digit starts at `at`: ０ to ９, EF BC 90 to EF BC 99
// in UTF-8, 82 4F to 82 58 in Shift_JIS.
static bool is_full_width_digit(const unsigned char* bytes, std::size_t length, std::size_t at)
{
    if (at + 2 < length && bytes[at] == 0xEF && bytes[at + 1] == 0xBC && bytes[at + 2] >= 0x90 &&
        bytes[at + 2] <= 0x99)
        return true;
    return at + 1 < length && bytes[at] == 0x82 && bytes[at + 1] >= 0x4F && bytes[at + 1] <= 0x58;
}

// The words a refused line was judged on, up to the one whose problem it has.
static int words_judged(const LogLine& line)
{
    int judged = line.problem == LineProblem::no_stamp ? 1
                 : line.problem == LineProblem::stamp_not_digits ||
                         line.problem == LineProblem::stamp_not_a_date ||
                         line.problem == LineProblem::stamp_hour ||
                         line.problem == LineProblem::stamp_minute
                     ? 2
                     : 3;
    return judged < line.word_count ? judged : line.word_count;
}

static void judge_words(LogLine& out);

void judge_log_words(LogLine& out)
{
    judge_words(out);
    if (out.kind != LineKind::not_observation)
        return;
    for (int word = 0; word < words_judged(out); ++word)
        if (holds_full_width_blank(out.words[word]))
            return refuse(out, LineProblem::split_by_full_width_blanks);
}

static void judge_words(LogLine& out)
{
    out.kind = LineKind::observation;
    out.problem = LineProblem::none;
    out.problem_detail = 0;
    out.fainter = out.uncertain = false;
    if (out.word_count == 0 || out.words[name_word].bytes[0] == '#') {
        out.kind = LineKind::skipped;
        return;
    }
    if (out.word_count <= stamp_word)
        return refuse(out, LineProblem::no_stamp);
    int detail = 0;
    LineProblem stamp_problem = check_stamp(out.words[stamp_word], detail);
    if (stamp_problem != LineProblem::none)
        return refuse(out, stamp_problem, detail);
    if (out.word_count <= value_word)
        return refuse(out, LineProblem::no_value);

    // '<', the number, ':', the letters.
    const LogWord& value = out.words[value_word];
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(value.bytes);
    std::size_t at = 0;
    out.fainter = bytes[0] == '<';
    at += out.fainter ? 1 : 0;
    std::size_t number = at;
    int digits = 0, points = 0;
    for (; at < value.length; ++at) {
        if (is_digit(bytes[at])) {
            ++digits;
        } else if (bytes[at] == '.') {
            if (++points > 1)
                return refuse(out, LineProblem::value_with_two_points);
        } else {
            break;
        }
    }
    if (is_full_width_digit(bytes, value.length, at))
        return refuse(out, LineProblem::value_in_full_width_digits);
    if (digits == 0)
        return refuse(out, LineProblem::value_without_digits);
    std::size_t number_length = at - number;
    if (at < value.length && bytes[at] == ':') {
        out.uncertain = true;
        ++at;
    }
    while (at < value.length && is_letter(bytes[at]))
        ++at;
    if (at < value.length)
        return refuse(out, LineProblem::value_going_on, bytes[at]);

    // The parser reads at most 21 bytes, and stops at the NUL.
    char text[value_text_size];
    std::size_t kept = number_length < value_text_size - 1 ? number_length : value_text_size - 1;
    std::memcpy(text, value.bytes + number, kept);
    text[kept] = '\0';
    out.observation = decode_observation(out.words[stamp_word].bytes, text);
}

void read_log_line(const char* line, std::size_t length, LogLine& out)
{
    split_log_words(line, length, out);
    judge_log_words(out);
}

// The reason's text, built in place.

static char* put_text(char* place, const char* text)
{
    std::size_t length = std::strlen(text);
    std::memcpy(place, text, length);
    return place + length;
}

// A word in quotes: its first 24 bytes at most, cut before a UTF-8
// character's continuation bytes, and "..." after them when there are more.
constexpr std::size_t quoted_bytes = 24;

static char* put_quoted(char* place, const LogWord& word)
{
    std::size_t length = word.length;
    bool more = length > quoted_bytes;
    if (more) {
        length = quoted_bytes;
        while (length > 0 && (static_cast<unsigned char>(word.bytes[length]) & 0xC0) == 0x80)
            --length;
    }
    *place++ = '\'';
    for (std::size_t i = 0; i < length; ++i) {
        unsigned char byte = static_cast<unsigned char>(word.bytes[i]);
        *place++ = byte < 0x20 || byte == 0x7F ? '?' : static_cast<char>(byte);
    }
    if (more)
        place = put_text(place, "...");
    *place++ = '\'';
    return place;
}

static char* put_two_digits(char* place, int number)
{
    *place++ = static_cast<char>('0' + number / 10);
    *place++ = static_cast<char>('0' + number % 10);
    return place;
}

// A byte as the reason names it: 'c' when it is printable ASCII, else
// "byte 0xNN".
static char* put_byte(char* place, int byte)
{
    if (byte > 0x20 && byte < 0x7F) {
        *place++ = '\'';
        *place++ = static_cast<char>(byte);
        *place++ = '\'';
        return place;
    }
    static const char hex[] = "0123456789ABCDEF";
    place = put_text(place, "byte 0x");
    *place++ = hex[(byte >> 4) & 0xF];
    *place++ = hex[byte & 0xF];
    return place;
}

std::size_t describe_problem(const LogLine& line, char* text)
{
    char* place = text;
    const LogWord& stamp = line.words[stamp_word];
    const LogWord& value = line.words[value_word];
    switch (line.problem) {
    case LineProblem::none:
        break;
    case LineProblem::no_stamp:
        place = put_text(place, "no time stamp");
        break;
    case LineProblem::stamp_not_digits:
        place = put_text(put_quoted(put_text(place, "the time stamp "), stamp),
                         " is not 12 digits");
        break;
    case LineProblem::stamp_not_a_date:
        place = put_text(put_quoted(put_text(place, "the time stamp "), stamp),
                         " is not a real date");
        break;
    case LineProblem::stamp_hour:
        place = put_text(put_quoted(put_text(place, "the time stamp "), stamp), " has the hour ");
        place = put_text(put_two_digits(place, line.problem_detail), ", not 00 to 33");
        break;
    case LineProblem::stamp_minute:
        place = put_text(put_quoted(put_text(place, "the time stamp "), stamp), " has the minute ");
        place = put_text(put_two_digits(place, line.problem_detail), ", not 00 to 59");
        break;
    case LineProblem::no_value:
        place = put_text(place, "no value");
        break;
    case LineProblem::value_without_digits:
        place = put_text(put_quoted(put_text(place, "the value "), value), " has no digits");
        break;
    case LineProblem::value_with_two_points:
        place = put_text(put_quoted(put_text(place, "the value "), value), " has two points");
        break;
    case LineProblem::value_in_full_width_digits:
        place = put_text(put_quoted(put_text(place, "the value "), value),
                         " is in full-width digits");
        break;
    case LineProblem::split_by_full_width_blanks:
        place = put_text(place, "the line is split by full-width blanks");
        break;
    case LineProblem::value_going_on:
        place = put_text(put_quoted(put_text(place, "the value "), value), " has ");
        place = put_text(put_byte(place, line.problem_detail), " after its number");
        break;
    }
    return static_cast<std::size_t>(place - text);
}
static_assert(sizeof "the time stamp '" + quoted_bytes +
                      sizeof "...' has the minute 99, not 00 to 59" <
                  reason_text_size,
              "the longest reason fits");
