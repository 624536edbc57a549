#include "input/observation_table.h"

#include <cstddef>

#include "common/platform.h"
#include "input/decimal_field.h"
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
constexpr std::size_t field_size = 32;  // 31 bytes and the terminating NUL

// The data file, read in blocks: one for the whole run, kept in static
// storage.
struct DataBytes {
    std::FILE* stream;
    std::size_t position;
    std::size_t length;
    bool ended;                          // no more bytes: end of file, Ctrl-Z or a read error
    bool failed;                         // the stream reported an error
    int error;                           // the system's error of that read
    unsigned char bytes[(1 << 14) + 1];  // and a blank after the bytes read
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
// bytes read, so that a run of token bytes stops at the block's end without
// a test of its own.
static bool refill(DataBytes& in)
{
    if (in.ended)
        return false;
    in.position = 0;
    in.length = std::fread(in.bytes, 1, sizeof in.bytes - 1, in.stream);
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
// the input ends first.
static bool read_token(DataBytes& in, char* field)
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
    for (;;) {
        // The token's bytes, up to the blank after the block at the latest.
        // Once 31 are kept, each further byte lands on the 32nd place, which
        // the terminating NUL takes at the end.
        const unsigned char* next = in.bytes + in.position;
        for (unsigned char byte; byte_kinds.of[byte = *next] == token_byte; ++next) {
            field[length] = static_cast<char>(byte);
            length += length < field_size - 1 ? 1 : 0;
        }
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
    return true;
}

// A value above this is taken as written in tenths (125 for 12.5) and
// scaled once: a value above 200 stays above it after scaling.
constexpr float largest_plain_value = 20.0f;
constexpr long double tenths = 0.1L;

Observation decode_observation(const char* stamp_field, const char* value_field)
{
    StampTime time = decode_time_stamp(stamp_field);
    float value = parse_decimal_field(value_field);
    if (value > largest_plain_value)
        value = static_cast<float>(value * tenths);
    return Observation{time.night_key, time.hour, value};
}

// "  %5.2f %7.3f \n" of hour and value, built whole and written at once.
static void echo_observation(OutputStream& console, const Observation& entry)
{
    char line[2 * fixed_text_size + 8];
    std::size_t length = 0;
    line[length++] = ' ';
    line[length++] = ' ';
    length += format_fixed(line + length, entry.hour, 5, 2);
    line[length++] = ' ';
    length += format_fixed(line + length, entry.value, 7, 3);
    line[length++] = ' ';
    line[length++] = '\n';
    output_bytes(console, line, length);
}

ReadResult read_observations(std::FILE* data, ObservationTable& table, OutputStream& console)
{
    static DataBytes in;
    in.stream = data;
    in.position = in.length = 0;
    in.ended = in.failed = false;
    in.error = 0;
    char fields[record_tokens][field_size] = {};

    int count = 0;
    ReadStatus status = ReadStatus::complete;
    for (;;) {
        if (!read_token(in, fields[0]))
            break;
        if (count == observation_max_records) {
            status = ReadStatus::too_many_records;
            break;
        }
        for (int token = 1; token < record_tokens; ++token)
            if (!read_token(in, fields[token]))
                break;
        Observation entry = decode_observation(fields[1], fields[2]);
        table.night_key[count] = entry.night_key;
        table.hour[count] = entry.hour;
        table.value[count] = entry.value;
        echo_observation(console, entry);
        ++count;
    }
    table.night_key[count] = 0.0f;
    if (status == ReadStatus::complete && in.failed)
        status = ReadStatus::read_error;
    return ReadResult{count, status, status == ReadStatus::read_error ? in.error : 0};
}
