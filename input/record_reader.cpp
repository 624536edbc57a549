#include "input/record_reader.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "input/byte_blocks.h"
#include "input/low_bytes.h"

// The text rules of a data file (see input/byte_blocks.h), applied the same
// on every platform: the blocks end at the first Ctrl-Z, every CR byte is
// dropped wherever it stands, and tokens are separated by blank, tab, LF,
// VT and FF.  Line breaks are white space like any other, so a record is
// simply the next four tokens.
//
// Each token lands in a 32-byte field buffer (31 bytes and a NUL; the rest of
// a longer token is skipped).  The buffers live for the whole read: a short
// last record leaves the later buffers holding the previous record's text,
// and a short token overwrites only its own bytes and NUL.
constexpr int record_tokens = 4;
constexpr int stamp_token = 1;          // the tokens that are decoded; the name (0)
constexpr int value_token = 2;          // and the remark (3) are only read past
constexpr std::size_t field_size = 32;  // 31 bytes and the terminating NUL

// What each byte is to the text rules of the data file.
enum ByteKind : unsigned char { token_byte, separator, dropped };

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
    kinds.of[carriage_return] = dropped;  // removed wherever it stands
    return kinds;
}();

// Reads the next token into `field`, keeping its first 31 bytes: false when
// the input ends first.  `cut` tells whether it had more.
static bool read_token(ByteBlocks& in, char* field, bool& cut)
{
    // White space and CRs before the token.
    for (;;) {
        if (in.start == in.length && !read_next_block(in))
            return false;
        if (byte_kinds.of[in.bytes[in.start]] == token_byte)
            break;
        ++in.start;
    }
    std::size_t length = 0;
    std::size_t seen = 0;  // the token's bytes, also those not kept
    for (;;) {
        // The token's bytes, up to the blank after the block at the latest.
        // Once 31 are kept, each further byte lands on the 32nd place, which
        // the terminating NUL takes at the end.
        const unsigned char* start = in.bytes + in.start;
        const unsigned char* next = start;
        for (unsigned char byte; byte_kinds.of[byte = *next] == token_byte; ++next) {
            field[length] = static_cast<char>(byte);
            length += length < field_size - 1 ? 1 : 0;
        }
        seen += static_cast<std::size_t>(next - start);
        in.start = static_cast<std::size_t>(next - in.bytes);
        if (in.start == in.length) {
            if (!read_next_block(in))
                break;
            continue;
        }
        ++in.start;
        if (byte_kinds.of[*next] == separator)
            break;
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
static bool read_common_record(ByteBlocks& in, char (*fields)[field_size])
{
    const unsigned char* record = in.bytes + in.start;
    const std::size_t available = in.length - in.start;  // the blank after them stops the scan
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
                in.start += at + (kind == dropped ? 2 : 1);
                return true;
            }
        }
    }
}

// Decodes a record's fields into entry `index` of the table and echoes it;
// true when its value holds marks.
static bool keep_record(ObservationTable& table, int index, const char (*fields)[field_size],
                        OutputStream& console)
{
    bool marked;
    Observation entry = decode_observation(fields[stamp_token], fields[value_token], marked);
    keep_observation(table, index, entry, fields[stamp_token], false, console);
    return marked;
}

// The remark, where a selection finds the observer's code.
constexpr int observer_token = 3;

// True when the record in `fields` is one the selection keeps.  A token of
// more than 31 bytes (`cut`) is never a name given, since only its first 31
// bytes are known.
static bool is_kept(const RecordSelection& selection, const char (*fields)[field_size],
                    const bool* cut)
{
    const char* name = cut[0] ? nullptr : fields[0];
    const char* observer = cut[observer_token] ? nullptr : fields[observer_token];
    return is_selected(selection, name, std::strlen(fields[0]), observer,
                       std::strlen(fields[observer_token])) &&
           (!selects_dates(selection) || is_in_dates(selection, fields[stamp_token]));
}

ReadResult read_observations(std::FILE* data, ObservationTable& table, OutputStream& console,
                             const RecordSelection& selection)
{
    ByteBlocks& in = start_blocks(data);
    char fields[record_tokens][field_size] = {};
    bool cut[record_tokens] = {};
    const bool selecting = selects_words(selection) || selects_dates(selection);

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
        if (selecting && !is_kept(selection, fields, cut))
            continue;
        if (count == observation_max_records) {
            status = ReadStatus::too_many_records;
            break;
        }
        marked += keep_record(table, count++, fields, console) ? 1 : 0;
    }
    table.fainter_count = 0;
    if (status == ReadStatus::complete && in.failed)
        status = ReadStatus::read_error;
    return ReadResult{count, status, status == ReadStatus::read_error ? in.error : 0, marked};
}
