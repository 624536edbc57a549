#include "input/log_reader.h"

#include <cstring>

#include "input/byte_blocks.h"

static bool is_blank(unsigned char byte)
{
    return byte == ' ' || byte == '\t';
}

// What a quick look at a line's first bytes tells of its star.
enum class StarLook {
    other,    // it cannot be the selection's star
    may_be,   // its first word may be the name once its CRs are dropped
    blanked,  // a full-width blank's first byte (E3 in UTF-8, 81 in
              // Shift_JIS) starts it or follows the name: it may be the
              // star's were its full-width blanks ASCII ones
};

static bool may_start_full_width_blank(unsigned char byte)
{
    return byte == 0xE3 || byte == 0x81;
}

static StarLook look_for_star(const unsigned char* line, std::size_t length,
                              const RecordSelection& selection)
{
    if (selection.star == nullptr || length == 0)
        return StarLook::may_be;
    if (is_blank(line[0]) || line[0] == carriage_return)
        return StarLook::may_be;
    if (length < selection.star_length)
        return StarLook::other;
    for (std::size_t i = 0; i < selection.star_length; ++i) {
        if (line[i] == carriage_return)
            return StarLook::may_be;
        if (!word_is(reinterpret_cast<const char*>(line + i), 1, selection.star + i, 1))
            return i == 0 && may_start_full_width_blank(line[0]) ? StarLook::blanked
                                                                 : StarLook::other;
    }
    std::size_t end = selection.star_length;
    if (length == end || is_blank(line[end]) || line[end] == carriage_return)
        return StarLook::may_be;
    return may_start_full_width_blank(line[end]) ? StarLook::blanked : StarLook::other;
}

static bool is_of_words(const LogLine& line, const RecordSelection& selection)
{
    const LogWord& name = line.words[name_word];
    const LogWord& observer = line.words[observer_word];
    return is_selected(selection, name.bytes, name.length,
                       line.word_count > observer_word ? observer.bytes : nullptr, observer.length);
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
    bool full;           // a selected observation beyond the table's capacity was met
    bool encoding_told;  // a byte-order mark or a line told the log's encoding
};

// A line's bytes without its CRs.
static char clean_line[data_block_size];

// Keeps a line that is not an observation, for its note.
static void name_problem(LogReading& reading, const LogLine& line)
{
    LogProblems& problems = *reading.problems;
    if (problems.count < log_problems_named) {
        NamedProblem& named = problems.named[problems.count];
        named.line = reading.line_number;
        named.reason_length = describe_problem(line, named.reason);
    }
    ++problems.count;
}

// A line's bytes with its full-width blanks as ASCII ones.
static char spaced_line[data_block_size];

// A line the selection passes over that it would have picked, were its
// full-width blanks ASCII ones, is not an observation for that reason: the
// selection cannot tell what the observer meant.  Only a blank among its
// first `span` bytes can change the words the selection looks at.
static void pass_over(LogReading& reading, const unsigned char* bytes, std::size_t length,
                      std::size_t span)
{
    if (std::memchr(bytes, 0xE3, span) == nullptr && std::memchr(bytes, 0x81, span) == nullptr)
        return;
    const char* text = reinterpret_cast<const char*>(bytes);
    LogLine spaced;
    if (!space_full_width_blanks(text, length, spaced_line) ||
        !split_log_words(spaced_line, length, spaced) || spaced.word_count == 0 ||
        spaced.words[name_word].bytes[0] == '#' || !is_of_words(spaced, *reading.selection))
        return;
    spaced.kind = LineKind::not_observation;
    spaced.problem = LineProblem::split_by_full_width_blanks;
    name_problem(reading, spaced);
}

// The bytes of a line split from `split` up to the end of its last word
// read: a blank after them changes none of the words read.
static std::size_t words_length(const LogLine& line, const char* split)
{
    if (line.word_count == 0)
        return 0;
    const LogWord& last = line.words[line.word_count - 1];
    return static_cast<std::size_t>(last.bytes + last.length - split);
}

// Takes the next line: `length` bytes without their LF.
static void take_line(LogReading& reading, const unsigned char* bytes, std::size_t length)
{
    ++reading.line_number;
    const RecordSelection& selection = *reading.selection;
    StarLook star = look_for_star(bytes, length, selection);
    // A CR LF line break leaves its CR at the end; a CR among the words is
    // taken out of a copy of the line.
    if (star != StarLook::other)
        while (length > 0 && bytes[length - 1] == carriage_return)
            --length;
    if (star == StarLook::other)
        return;
    // Only a line read for its words tells, so that the lines of other
    // stars stay passed over at their first bytes.
    if (!reading.encoding_told)
        reading.encoding_told = tells_text_encoding(reinterpret_cast<const char*>(bytes), length,
                                                    reading.problems->encoding);
    if (star == StarLook::blanked)
        return pass_over(reading, bytes, length, length);
    LogLine line;
    const char* split = reinterpret_cast<const char*>(bytes);
    if (!split_log_words(split, length, line)) {
        split = clean_line;
        split_log_words(clean_line, copy_without_carriage_returns(bytes, length, clean_line), line);
    }
    judge_log_words(line);
    if (line.kind == LineKind::skipped)
        return;
    if (selects_words(selection) && !is_of_words(line, selection))
        return pass_over(reading, bytes, length,
                         split == clean_line ? length : words_length(line, split));
    if (line.kind == LineKind::not_observation)
        return name_problem(reading, line);
    if (!is_of_dates(line, selection))
        return;
    if (reading.count == observation_max_records) {
        reading.full = true;
        return;
    }
    keep_observation(*reading.table, reading.count++, line.observation,
                     line.words[stamp_word].bytes, line.fainter, *reading.console);
    reading.fainter_count += line.fainter ? 1 : 0;
}

// Where the collecting of lines stands.
struct LineCursor {
    bool in_long_line;  // the rest of a line longer than a block is passed over
};

// The next line, without its LF, in the block: false once the input ends.
// A line is the bytes up to an LF, or a whole block without one (the first
// block of a longer line, whose rest is passed over), or the bytes after
// the last LF.
static bool next_line(ByteBlocks& in, LineCursor& cursor, const unsigned char*& line,
                      std::size_t& length)
{
    for (;;) {
        const unsigned char* from = in.bytes + in.start;
        std::size_t held = in.length - in.start;
        const void* lf = std::memchr(from, '\n', held);
        if (lf != nullptr) {
            length = static_cast<std::size_t>(static_cast<const unsigned char*>(lf) - from);
            in.start += length + 1;
        } else if (in.start == 0 && in.length == data_block_size) {
            length = held;
            in.start = in.length;
        } else if (read_next_block(in)) {
            continue;
        } else if (held > 0) {
            // The bytes after the last LF, which the block reader may have
            // moved to the start.
            from = in.bytes + in.start;
            length = held;
            in.start = in.length;
        } else {
            return false;
        }
        bool rest = cursor.in_long_line;
        cursor.in_long_line = lf == nullptr;  // a block without an LF, or the last bytes
        line = from;
        if (!rest)
            return true;
    }
}

ReadResult read_log(std::FILE* data, ObservationTable& table, OutputStream& console,
                    const RecordSelection& selection, LogProblems& problems)
{
    ByteBlocks& in = start_blocks(data);
    problems.count = 0;
    problems.encoding = TextEncoding::utf8;
    LogReading reading{&table, &console, &selection, &problems, 0, 0, 0, false, false};

    // The byte-order mark, once its three bytes are read or the input ends.
    while (in.length < 3 && read_next_block(in)) {
    }
    static const unsigned char byte_order_mark[] = {0xEF, 0xBB, 0xBF};
    if (in.length >= 3 && std::memcmp(in.bytes, byte_order_mark, 3) == 0) {
        in.start = 3;
        reading.encoding_told = true;
    }

    LineCursor cursor{false};
    const unsigned char* line;
    std::size_t length;
    while (!reading.full && next_line(in, cursor, line, length))
        take_line(reading, line, length);
    table.fainter_count = reading.fainter_count;
    ReadStatus status = reading.full ? ReadStatus::too_many_records
                        : in.failed  ? ReadStatus::read_error
                                     : ReadStatus::complete;
    return ReadResult{reading.count, status, status == ReadStatus::read_error ? in.error : 0, 0};
}
