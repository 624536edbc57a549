#include "input/observation_table.h"

#include <cstddef>

#include "input/decimal_field.h"
#include "input/time_stamp.h"

constexpr int record_tokens = 4;
constexpr std::size_t field_size = 32;  // 31 bytes and the terminating NUL

// The data file as a stream of bytes after the text rules.
struct DataBytes {
    std::FILE* stream;
    std::size_t position;
    std::size_t length;
    bool ended;
    bool failed;
    unsigned char bytes[1 << 14];
};

// The next byte of the input, or -1 at its end.
static int next_byte(DataBytes& in)
{
    for (;;) {
        if (in.position == in.length) {
            if (in.ended)
                return -1;
            in.position = 0;
            in.length = std::fread(in.bytes, 1, sizeof in.bytes, in.stream);
            if (in.length == 0) {
                in.ended = true;
                in.failed = std::ferror(in.stream) != 0;
                return -1;
            }
        }
        unsigned char byte = in.bytes[in.position++];
        if (byte == 0x0D)
            continue;
        if (byte == 0x1A) {
            in.ended = true;
            in.position = in.length;
            return -1;
        }
        return byte;
    }
}

static bool is_separator(int byte)
{
    return byte == ' ' || (byte >= 0x09 && byte <= 0x0C);
}

// Reads the next token into `field`: false when the input ends first.
static bool read_token(DataBytes& in, char* field)
{
    int byte = next_byte(in);
    while (is_separator(byte))
        byte = next_byte(in);
    if (byte < 0)
        return false;
    std::size_t length = 0;
    for (; byte >= 0 && !is_separator(byte); byte = next_byte(in))
        if (length < field_size - 1)
            field[length++] = static_cast<char>(byte);
    field[length] = '\0';
    return true;
}

Observation decode_observation(const char* stamp_field, const char* value_field)
{
    StampTime time = decode_time_stamp(stamp_field);
    float value = parse_decimal_field(value_field);
    if (value > 20.0f)
        value = static_cast<float>(value * 0.1L);
    return Observation{time.night_key, time.hour, value};
}

static void echo_observation(OutputStream& console, const Observation& entry)
{
    output_text(console, "  ");
    output_fixed(console, entry.hour, 5, 2);
    output_text(console, " ");
    output_fixed(console, entry.value, 7, 3);
    output_text(console, " \n");
}

ReadResult read_observations(std::FILE* data, ObservationTable& table, OutputStream& console)
{
    DataBytes in;
    in.stream = data;
    in.position = in.length = 0;
    in.ended = in.failed = false;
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
    return ReadResult{count, status};
}
