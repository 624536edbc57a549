#include "input/observation_table.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/platform.h"
#include "input/decimal_field.h"
#include "input/julian_date.h"
#include "input/low_bytes.h"
#include "input/time_stamp.h"

// The text rules of a data file, applied here so that they are the same on
// every platform: every CR byte is dropped wherever it stands (a CR alone
// separates nothing), the first Ctrl-Z ends the input, also inside a token,
// and tokens are separated by blank, tab, LF, VT and FF.  Line breaks are
// white space like any other, so a record is simply the next four tokens.
//
// Each token lands in a 32-byte field buffer (31 bytes and a NUL; the rest of
// a longer token is skipped).  The buffers live for the whole read: a short
// last record leaves the later buffers holding the previous record's text,
// and a short token overwrites only its own bytes and NUL.
constexpr int record_tokens = 4;
constexpr int stamp_token = 1;          // the tokens that are decoded; the name (0)
constexpr int value_token = 2;          // and the remark (3) are only read past
constexpr std::size_t field_size = 32;  // 31 bytes and the terminating NUL

// The data file, read in blocks: one for the whole run, kept in static
// storage.
constexpr std::size_t block_size = 1 << 14;
struct DataBytes {
    std::FILE* stream;
    std::size_t position;
    std::size_t length;
    bool ended;   // no more bytes: end of file, Ctrl-Z or a read error
    bool failed;  // the stream reported an error
    int error;    // the system's error of that read
    // The bytes read, a blank after them, and room for read_common_record()
    // to read the eight bytes that begin at that blank.
    unsigned char bytes[block_size + 8];
};

// What each byte is to the text rules of the data file.
enum ByteKind : unsigned char { token_byte, separator, dropped, end_of_input };

struct ByteKinds {
    ByteKind of[256];
};

static constexpr ByteKinds byte_kinds = [] {
    ByteKinds kinds{};
    for (int byte = 0; byte < 256; ++byte)
        kinds.of[byte] = token_byte;
    kinds.of[0x20] = separator;                  // blank
    for (int byte = '\t'; byte <= '\f'; ++byte)  // tab, LF, VT, FF
        kinds.of[byte] = separator;
    kinds.of[0x0D] = dropped;       // CR: removed wherever it stands
    kinds.of[0x1A] = end_of_input;  // Ctrl-Z: the input ends here
    return kinds;
}();

// Reads the next block; false at the end of the input.  A blank follows the
// bytes read (also when there are none), so that a run of token bytes stops
// at the block's end without a test of its own.
static bool refill(DataBytes& in)
{
    if (in.ended)
        return false;
    in.position = 0;
    in.length = std::fread(in.bytes, 1, block_size, in.stream);
    in.bytes[in.length] = ' ';
    if (in.length == 0) {
        in.ended = true;
        in.failed = std::ferror(in.stream) != 0;
        in.error = in.failed ? last_system_error() : 0;
        return false;
    }
    return true;
}

// The input ends at a Ctrl-Z: nothing after it is read.
static void end_input(DataBytes& in)
{
    in.ended = true;
    in.position = in.length;
}

// Reads the next token into `field`, keeping its first 31 bytes: false when
// the input ends first.  `cut` tells whether it had more.
static bool read_token(DataBytes& in, char* field, bool& cut)
{
    // White space and CRs before the token.
    for (;;) {
        if (in.position == in.length && !refill(in))
            return false;
        ByteKind kind = byte_kinds.of[in.bytes[in.position]];
        if (kind == token_byte)
            break;
        ++in.position;
        if (kind == end_of_input) {
            end_input(in);
            return false;
        }
    }
    std::size_t length = 0;
    std::size_t seen = 0;  // the token's bytes, also those not kept
    for (;;) {
        // The token's bytes, up to the blank after the block at the latest.
        // Once 31 are kept, each further byte lands on the 32nd place, which
        // the terminating NUL takes at the end.
        const unsigned char* start = in.bytes + in.position;
        const unsigned char* next = start;
        for (unsigned char byte; byte_kinds.of[byte = *next] == token_byte; ++next) {
            field[length] = static_cast<char>(byte);
            length += length < field_size - 1 ? 1 : 0;
        }
        seen += static_cast<std::size_t>(next - start);
        in.position = static_cast<std::size_t>(next - in.bytes);
        if (in.position == in.length) {
            if (!refill(in))
                break;
            continue;
        }
        ByteKind kind = byte_kinds.of[*next];
        ++in.position;
        if (kind == separator)
            break;
        if (kind == end_of_input) {
            end_input(in);
            break;
        }
        // A CR inside the token is dropped and the token goes on.
    }
    field[length] = '\0';
    cut = seen >= field_size;
    return true;
}

// Most records are read by the code below, without the tests of
// read_token(): the common record lies before the block's end and holds
// four tokens of at most 31 bytes, each ended by white space or by a CR and
// white space (a CR LF line break), with no other CR and no other control
// byte.  Every other record is read by read_token().

// Copies `count` bytes, 1 to 31, in a few moves of fixed size: two that
// overlap cover any count from one size to twice it.  Only those `count`
// bytes are read and written.
static void copy_token_bytes(char* to, const unsigned char* from, std::size_t count)
{
    if (count >= 16) {
        std::memcpy(to, from, 16);
        std::memcpy(to + count - 16, from + count - 16, 16);
    } else if (count >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + count - 8, from + count - 8, 8);
    } else if (count >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + count - 4, from + count - 4, 4);
    } else {
        to[0] = static_cast<char>(from[0]);
        to[count / 2] = static_cast<char>(from[count / 2]);
        to[count - 1] = static_cast<char>(from[count - 1]);
    }
}

// Reads the next record when it is a common one: false, with the position
// kept, when it is not.  The record is scanned eight bytes at a time for
// its bytes below 0x21; the tokens are the runs between them.  Only the
// stamp and the value are kept in their fields, as read_token() would keep
// them; the name and the remark are never decoded, so their fields may
// hold anything.  A record that is not common may leave the fields holding
// some of its tokens, which read_token() reads again the same.
static bool read_common_record(DataBytes& in, char (*fields)[field_size])
{
    const unsigned char* record = in.bytes + in.position;
    const std::size_t available = in.length - in.position;  // the blank after them stops the scan
    int token = 0;
    std::size_t token_start = 0;  // the byte after the last low byte
    for (std::size_t word = 0;; word += 8) {
        for (std::uint64_t low = low_bytes(record + word); low != 0; low &= low - 1) {
            std::size_t at = word + static_cast<std::size_t>(std::countr_zero(low)) / 8;
            if (at >= available)
                return false;  // the record may go on in the next block
            ByteKind kind = byte_kinds.of[record[at]];
            std::size_t count = at - token_start;
            bool ends_token = count > 0;
            if (kind == dropped) {
                // A CR is common only between a token and white space, both
                // in the bytes read.
                if (!ends_token || at + 1 >= available ||
                    byte_kinds.of[record[at + 1]] != separator)
                    return false;
            } else if (kind != separator) {
                return false;
            }
            token_start = at + 1;
            if (!ends_token)
                continue;
            if (count >= field_size)
                return false;
            if (token == stamp_token || token == value_token) {
                copy_token_bytes(fields[token], record + at - count, count);
                fields[token][count] = '\0';
            }
            if (++token == record_tokens) {
                // The last token's separator, after its CR, is read with it.
                in.position += at + (kind == dropped ? 2 : 1);
                return true;
            }
        }
    }
}

// A value above this is taken as written in tenths (125 for 12.5) and
// scaled once: a value above 200 stays above it after scaling.
constexpr float largest_plain_value = 20.0f;
constexpr long double tenths = 0.1L;

Observation decode_observation(const char* stamp_field, const char* value_field)
{
    bool marked;
    return decode_observation(stamp_field, value_field, marked);
}

Observation decode_observation(const char* stamp_field, const char* value_field, bool& marked)
{
    StampTime time = decode_time_stamp(stamp_field);
    float value = parse_decimal_field(value_field, marked);
    if (value > largest_plain_value)
        value = static_cast<float>(value * tenths);
    return Observation{time.night_key, time.hour, value};
}

// "  %5.2f %7.3f \n" of hour and value, built whole: in the console's buffer
// when it has room for the longest line, else here and then copied.
void echo_observation(OutputStream& console, const Observation& entry)
{
    char line[2 * fixed_text_size + 8];
    char* room = output_room(console, sizeof line);
    char* text = room != nullptr ? room : line;
    std::size_t length = 0;
    text[length++] = ' ';
    text[length++] = ' ';
    length += format_fixed(text + length, entry.hour, 5, 2);
    text[length++] = ' ';
    length += format_fixed(text + length, entry.value, 7, 3);
    text[length++] = ' ';
    text[length++] = '\n';
    if (room != nullptr)
        output_commit(console, length);
    else
        output_bytes(console, line, length);
}

// Decodes a record's fields into entry `index` of the table and echoes it;
// true when its value holds marks.
static bool keep_record(ObservationTable& table, int index, const char (*fields)[field_size],
                        OutputStream& console)
{
    bool marked;
    Observation entry = decode_observation(fields[stamp_token], fields[value_token], marked);
    table.night_key[index] = entry.night_key;
    table.hour[index] = entry.hour;
    table.value[index] = entry.value;
    std::memcpy(table.stamp[index], fields[stamp_token], stamp_bytes_kept);
    echo_observation(console, entry);
    return marked;
}

bool word_is(const char* word, std::size_t length, const char* name, std::size_t name_length)
{
    if (length != name_length)
        return false;
    for (std::size_t i = 0; i < length; ++i) {
        unsigned char a = static_cast<unsigned char>(word[i]);
        unsigned char b = static_cast<unsigned char>(name[i]);
        if (a == b)
            continue;
        // Upper and lower case differ in the bit 0x20 alone.
        unsigned char folded = static_cast<unsigned char>(a | 0x20);
        if (folded != (b | 0x20) || folded < 'a' || folded > 'z')
            return false;
    }
    return true;
}

// The remark, where a selection finds the observer's code.
constexpr int observer_token = 3;

// True when the record in `fields` is one the selection keeps.  A token of
// more than 31 bytes (`cut`) is never a name given, since only its first 31
// bytes are known.
static bool is_selected(const RecordSelection& selection, const char (*fields)[field_size],
                        const bool* cut)
{
    if (selection.star != nullptr && (cut[0] || !word_is(fields[0], std::strlen(fields[0]),
                                                         selection.star, selection.star_length)))
        return false;
    if (selection.observer != nullptr &&
        (cut[observer_token] ||
         !word_is(fields[observer_token], std::strlen(fields[observer_token]), selection.observer,
                  selection.observer_length)))
        return false;
    return !selects_dates(selection) || is_in_dates(selection, fields[stamp_token]);
}

bool is_in_dates(const RecordSelection& selection, const char* stamp)
{
    StampDate date;
    if (!read_stamp_date(stamp, date))
        return false;
    int night = night_date(date);
    return (selection.from_date == 0 || night >= selection.from_date) &&
           (selection.to_date == 0 || night <= selection.to_date);
}

ReadResult read_observations(std::FILE* data, ObservationTable& table, OutputStream& console,
                             const RecordSelection& selection)
{
    static DataBytes in;
    in.stream = data;
    in.position = in.length = 0;
    in.bytes[0] = ' ';  // the blank after no bytes read
    in.ended = in.failed = false;
    in.error = 0;
    char fields[record_tokens][field_size] = {};
    bool cut[record_tokens] = {};
    const bool selecting = selection.star != nullptr || selection.observer != nullptr ||
                           selects_dates(selection);

    int count = 0;
    int marked = 0;
    ReadStatus status = ReadStatus::complete;
    for (;;) {
        // A selection compares the name and the remark, which the common
        // record's scan does not keep: its records are all read token by token.
        if (!selecting && count < observation_max_records && read_common_record(in, fields)) {
            marked += keep_record(table, count++, fields, console) ? 1 : 0;
            continue;
        }
        if (!read_token(in, fields[0], cut[0]))
            break;
        if (count == observation_max_records && !selecting) {
            status = ReadStatus::too_many_records;
            break;
        }
        for (int token = 1; token < record_tokens; ++token)
            if (!read_token(in, fields[token], cut[token]))
                break;
        if (selecting && !is_selected(selection, fields, cut))
            continue;
        if (count == observation_max_records) {
            status = ReadStatus::too_many_records;
            break;
        }
        marked += keep_record(table, count++, fields, console) ? 1 : 0;
    }
    table.night_key[count] = 0.0f;
    table.fainter_count = 0;
    if (status == ReadStatus::complete && in.failed)
        status = ReadStatus::read_error;
    return ReadResult{count, status, status == ReadStatus::read_error ? in.error : 0, marked};
}
