#include "driver/dialogue.h"

#include <cstring>

#include "common/platform.h"
#include "driver/axis_answer.h"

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
    int byte = read_answer_byte(answers);
    while (is_answer_space(byte))
        byte = read_answer_byte(answers);
    if (byte == EOF)
        return false;
    length = 0;
    for (; byte != EOF && !is_answer_space(byte); byte = read_answer_byte(answers)) {
        if (length < size - 1)
            token[length] = static_cast<char>(byte);
        ++length;
    }
    token[length < size - 1 ? length : size - 1] = '\0';
    return true;
}

const char data_file_name_too_long[] = "data file name is too long.\n";
static const char missing_answer[] = "Missing answer.\n";
static const char rows_complaint[] = "y axis must be an integer from 2 to 79.\n";
static const char columns_complaint[] = "x axis must be an integer from 4 to 79.\n";
static_assert(min_rows == 2 && max_rows == 79 && min_columns == 4 && max_columns == 79,
              "the complaints name the ranges");

// An axis answer is kept up to 4095 bytes; a longer one is refused, since
// its tail was not kept.
constexpr std::size_t axis_answer_size = 4096;

// Asks for one axis answer: null when it was read and accepted.
static const char* ask_axis(std::FILE* answers, OutputStream& console, const char* prompt, int low,
                            int high, const char* complaint, int& value)
{
    static char token[axis_answer_size];
    std::size_t length = 0;
    output_text(console, prompt);
    if (!read_answer(answers, console, token, sizeof token, length))
        return missing_answer;
    if (length >= sizeof token || !parse_axis_answer(token, length, low, high, value))
        return complaint;
    return nullptr;
}

const char* ask_settings(std::FILE* answers, OutputStream& console, RunSettings& settings)
{
    std::size_t length = 0;
    output_text(console, "\ndata file name = ");
    if (!read_answer(answers, console, settings.data_file_name, data_file_name_size, length))
        return missing_answer;
    if (length >= data_file_name_size)
        return data_file_name_too_long;
    settings.data_file_name_length = length;
    settings.names = answer_name_encoding(answers);

    char first[2];
    output_text(console, console_uses_utf8(console.stream) ? ut_prompt_utf8 : ut_prompt_shift_jis);
    if (!read_answer(answers, console, first, sizeof first, length))
        return missing_answer;
    settings.universal_time = first[0] == 'y';

    if (const char* failure = ask_axis(answers, console, "\ny axis =", min_rows, max_rows,
                                       rows_complaint, settings.rows))
        return failure;
    return ask_axis(answers, console, "x axis =", min_columns, max_columns, columns_complaint,
                    settings.columns);
}
