#include "driver/dialogue.h"

#include <charconv>
#include <cstring>
#include <system_error>

#include "common/platform.h"

// "\nUTに変換しますか (y/n) ": Shift_JIS for a Japanese console, pipes and
// files; UTF-8 for a terminal that shows UTF-8.
static const char ut_prompt_shift_jis[] =
    "\nUT\x82\xC9\x95\xCF\x8A\xB7\x82\xB5\x82\xDC\x82\xB7\x82\xA9 (y/n) ";
static const char ut_prompt_utf8[] =
    "\nUT\xE3\x81\xAB\xE5\xA4\x89\xE6\x8F\x9B\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x99\xE3\x81\x8B (y/n) ";

static bool is_answer_space(int byte)
{
    return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

// Reads the next answer after flushing the prompt before it.  Keeps the
// first size - 1 bytes of the token in `token`, NUL-terminated, and its full
// length in `length`.  False when the answers end before a token.
static bool read_answer(std::FILE* answers, OutputStream& console, char* token, std::size_t size,
                        std::size_t& length)
{
    output_flush(console);
    int byte = std::getc(answers);
    while (is_answer_space(byte))
        byte = std::getc(answers);
    if (byte == EOF)
        return false;
    length = 0;
    for (; byte != EOF && !is_answer_space(byte); byte = std::getc(answers)) {
        if (length < size - 1)
            token[length] = static_cast<char>(byte);
        ++length;
    }
    token[length < size - 1 ? length : size - 1] = '\0';
    return true;
}

// An optional sign and decimal digits whose value lies in [low, high].
static bool parse_axis_answer(const char* token, std::size_t length, int low, int high, int& value)
{
    const char* digits = token;
    const char* end = token + length;
    bool negative = digits < end && *digits == '-';
    if (digits < end && (*digits == '+' || *digits == '-'))
        ++digits;
    if (digits == end)
        return false;
    for (const char* p = digits; p < end; ++p)
        if (*p < '0' || *p > '9')
            return false;
    int magnitude = 0;
    std::from_chars_result parsed = std::from_chars(digits, end, magnitude);
    if (parsed.ec != std::errc() || parsed.ptr != end)
        return false;
    value = negative ? -magnitude : magnitude;
    return value >= low && value <= high;
}

static bool fail(OutputStream& console, const char* message)
{
    output_text(console, message);
    return false;
}

// Asks for one axis answer.  A token longer than the buffer is refused: its
// tail was not kept.
static bool ask_axis(std::FILE* answers, OutputStream& console, const char* prompt, int low,
                     int high, const char* complaint, int& value)
{
    char token[data_file_name_size];
    std::size_t length = 0;
    output_text(console, prompt);
    if (!read_answer(answers, console, token, sizeof token, length))
        return fail(console, "Missing answer.\n");
    if (length >= sizeof token || !parse_axis_answer(token, length, low, high, value))
        return fail(console, complaint);
    return true;
}

bool ask_settings(std::FILE* answers, OutputStream& console, RunSettings& settings)
{
    std::size_t length = 0;
    output_text(console, "\ndata file name = ");
    if (!read_answer(answers, console, settings.data_file_name, data_file_name_size, length))
        return fail(console, "Missing answer.\n");
    if (length >= data_file_name_size)
        return fail(console, "data file name is too long.\n");
    settings.data_file_name_length = length;

    char first[2];
    output_text(console, console_uses_utf8(console.stream) ? ut_prompt_utf8 : ut_prompt_shift_jis);
    if (!read_answer(answers, console, first, sizeof first, length))
        return fail(console, "Missing answer.\n");
    settings.universal_time = first[0] == 'y';

    return ask_axis(answers, console, "\ny axis =", min_rows, max_rows,
                    "y axis must be an integer from 2 to 79.\n", settings.rows) &&
           ask_axis(answers, console, "x axis =", min_columns, max_columns,
                    "x axis must be an integer from 4 to 79.\n", settings.columns);
}
