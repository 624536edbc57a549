#include "input/log_line.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "common/platform.h"
#include "input/calendar.h"
#include "input/low_bytes.h"

// The words of a line, in their order.
constexpr int name_word = 0;
constexpr int stamp_word = 1;
constexpr int value_word = 2;
constexpr int observer_word = 3;

constexpr std::size_t value_text_size = 32;  // the number's bytes the parser reads, and a NUL

static bool is_blank(unsigned char byte)
{
    return byte == ' ' || byte == '\t';
}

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
enum LineByte : unsigned char { word_byte, gap_byte, carriage_return };

struct LineBytes {
    LineByte of[256];
};

static constexpr LineBytes line_bytes = [] {
    LineBytes kinds{};
    kinds.of[static_cast<unsigned char>(' ')] = gap_byte;
    kinds.of[static_cast<unsigned char>('\t')] = gap_byte;
    kinds.of[static_cast<unsigned char>('\r')] = carriage_return;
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
    if (kind == carriage_return) {
        split.clean = false;
        return true;
    }
    if (at > split.word_start)
        out.words[out.word_count++] = LogWord{line + split.word_start, at - split.word_start};
    split.word_start = at + 1;
    return out.word_count == log_words_read;
}

// Splits the line into its first words: false, with the words unfinished,
// when a CR stands among them, which a copy of the line without its CRs
// must be split for instead.  The line is scanned eight bytes at a time
// for its bytes below 0x21, and its last bytes one at a time; no byte
// after the line is read.
static bool split_words(const char* line, std::size_t length, LogLine& out)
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

// Judges a line whose words are split.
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
    split_words(line, length, out);
    judge_words(out);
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

void echo_fainter_observation(OutputStream& console, const Observation& entry)
{
    constexpr std::size_t value_width = 7;
    char line[2 * fixed_text_size + 8];
    char number[fixed_text_size];
    std::size_t length = 0;
    line[length++] = ' ';
    line[length++] = ' ';
    length += format_fixed(line + length, entry.hour, 5, 2);
    line[length++] = ' ';
    std::size_t digits = format_fixed(number, entry.value, 0, 3);
    if (digits + 1 < value_width) {
        std::memset(line + length, ' ', value_width - digits - 1);
        length += value_width - digits - 1;
    }
    line[length++] = '<';
    std::memcpy(line + length, number, digits);
    length += digits;
    line[length++] = ' ';
    line[length++] = '\n';
    output_bytes(console, line, length);
}

// The log's bytes, read in blocks into static storage.
struct LogBytes {
    std::FILE* stream;
    std::size_t start;   // the first byte not yet taken
    std::size_t length;  // the bytes held
    bool ended;          // no more bytes: end of file, Ctrl-Z or a read error
    bool failed;         // the stream reported an error
    int error;           // the system's error of that read
    unsigned char bytes[log_block_size];
};

// Moves the bytes not yet taken to the start and reads after them; false
// when nothing more came.  A Ctrl-Z ends the input where it stands.
static bool refill(LogBytes& in)
{
    if (in.ended)
        return false;
    std::size_t kept = in.length - in.start;
    std::memmove(in.bytes, in.bytes + in.start, kept);
    in.start = 0;
    in.length = kept;
    std::size_t got = std::fread(in.bytes + kept, 1, log_block_size - kept, in.stream);
    if (got == 0) {
        in.ended = true;
        in.failed = std::ferror(in.stream) != 0;
        in.error = in.failed ? last_system_error() : 0;
        return false;
    }
    if (const void* stop = std::memchr(in.bytes + kept, 0x1A, got)) {
        got = static_cast<std::size_t>(static_cast<const unsigned char*>(stop) - (in.bytes + kept));
        in.ended = true;
    }
    in.length += got;
    return true;
}

// False when the line cannot be of the selection's star: a quick look at
// its first bytes, which passes every line whose first word may be the
// name once its CRs are dropped.
static bool may_be_of_star(const unsigned char* line, std::size_t length,
                           const RecordSelection& selection)
{
    if (selection.star == nullptr || length == 0)
        return true;
    if (is_blank(line[0]) || line[0] == '\r')
        return true;
    if (length < selection.star_length)
        return false;
    for (std::size_t i = 0; i < selection.star_length; ++i) {
        if (line[i] == '\r')
            return true;
        if (!word_is(reinterpret_cast<const char*>(line + i), 1, selection.star + i, 1))
            return false;
    }
    return length == selection.star_length || is_blank(line[selection.star_length]) ||
           line[selection.star_length] == '\r';
}

static bool is_selected(const LogLine& line, const RecordSelection& selection)
{
    if (selection.star != nullptr &&
        !word_is(line.words[name_word].bytes, line.words[name_word].length, selection.star,
                 selection.star_length))
        return false;
    if (selection.observer != nullptr &&
        (line.word_count <= observer_word ||
         !word_is(line.words[observer_word].bytes, line.words[observer_word].length,
                  selection.observer, selection.observer_length)))
        return false;
    return true;
}

// A line of another range of nights is passed over once it is known to be
// an observation: a line that is not is named whatever its date.
static bool is_of_dates(const LogLine& line, const RecordSelection& selection)
{
    return !selects_dates(selection) || is_in_dates(selection, line.words[stamp_word].bytes);
}

// What the reading has so far.
struct LogReading {
    ObservationTable* table;
    OutputStream* console;
    const RecordSelection* selection;
    LogProblems* problems;
    int count;
    int fainter_count;
    long long line_number;
    bool full;  // a selected observation beyond the table's capacity was met
};

// A line's bytes without its CRs.
static char clean_line[log_block_size];

// Takes the next line: `length` bytes without their LF.
static void take_line(LogReading& reading, const unsigned char* bytes, std::size_t length)
{
    ++reading.line_number;
    const RecordSelection& selection = *reading.selection;
    if (!may_be_of_star(bytes, length, selection))
        return;
    // A CR LF line break leaves its CR at the end; a CR among the words is
    // taken out of a copy of the line.
    while (length > 0 && bytes[length - 1] == '\r')
        --length;
    LogLine line;
    if (!split_words(reinterpret_cast<const char*>(bytes), length, line)) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < length; ++i)
            if (bytes[i] != '\r')
                clean_line[kept++] = static_cast<char>(bytes[i]);
        split_words(clean_line, kept, line);
    }
    judge_words(line);
    if (line.kind == LineKind::skipped || !is_selected(line, selection))
        return;
    if (line.kind == LineKind::not_observation) {
        LogProblems& problems = *reading.problems;
        if (problems.count < log_problems_named) {
            NamedProblem& named = problems.named[problems.count];
            named.line = reading.line_number;
            named.reason_length = describe_problem(line, named.reason);
        }
        ++problems.count;
        return;
    }
    if (!is_of_dates(line, selection))
        return;
    if (reading.count == observation_max_records) {
        reading.full = true;
        return;
    }
    ObservationTable& table = *reading.table;
    int index = reading.count++;
    table.night_key[index] = line.observation.night_key;
    table.hour[index] = line.observation.hour;
    table.value[index] = line.observation.value;
    table.fainter[index] = line.fainter;
    std::memcpy(table.stamp[index], line.words[stamp_word].bytes, stamp_bytes_kept);
    if (line.fainter) {
        ++reading.fainter_count;
        echo_fainter_observation(*reading.console, line.observation);
    } else {
        echo_observation(*reading.console, line.observation);
    }
}

ReadResult read_log(std::FILE* data, ObservationTable& table, OutputStream& console,
                    const RecordSelection& selection, LogProblems& problems)
{
    static LogBytes in;
    in.stream = data;
    in.start = in.length = 0;
    in.ended = in.failed = false;
    in.error = 0;
    problems.count = 0;
    LogReading reading{&table, &console, &selection, &problems, 0, 0, 0, false};

    // The byte-order mark, once its three bytes are read or the input ends.
    while (in.length < 3 && refill(in)) {
    }
    static const unsigned char byte_order_mark[] = {0xEF, 0xBB, 0xBF};
    if (in.length >= 3 && std::memcmp(in.bytes, byte_order_mark, 3) == 0)
        in.start = 3;

    bool in_long_line = false;  // the rest of a line longer than a block is passed over
    while (!reading.full) {
        const unsigned char* lf;
        while (!reading.full &&
               (lf = static_cast<const unsigned char*>(
                    std::memchr(in.bytes + in.start, '\n', in.length - in.start))) != nullptr) {
            const unsigned char* line = in.bytes + in.start;
            std::size_t length = static_cast<std::size_t>(lf - line);
            in.start += length + 1;
            if (in_long_line)
                in_long_line = false;
            else
                take_line(reading, line, length);
        }
        if (reading.full)
            break;
        if (in.start == 0 && in.length == log_block_size) {
            // A block without a line break: the line's first block is the
            // line, and its rest is passed over.
            if (!in_long_line)
                take_line(reading, in.bytes, in.length);
            in_long_line = true;
            in.start = in.length;
        }
        if (!refill(in)) {
            // The last line, without a line break.
            if (in.start < in.length && !in_long_line)
                take_line(reading, in.bytes + in.start, in.length - in.start);
            break;
        }
    }
    table.night_key[reading.count] = 0.0f;
    table.fainter_count = reading.fainter_count;
    ReadStatus status = reading.full ? ReadStatus::too_many_records
                        : in.failed  ? ReadStatus::read_error
                                     : ReadStatus::complete;
    return ReadResult{reading.count, status, status == ReadStatus::read_error ? in.error : 0, 0};
}
