#include "driver/dialogue.h"

#include <cstring>

#include "common/platform.h"
#include "driver/axis_answer.h"
#include "driver/data_file.h"

// "\nUTに変換しますか (y/n) ": Shift_JIS for a Japanese console, pipes and
// files; UTF-8 for a terminal that shows UTF-8.
static const char ut_prompt_shift_jis[] =
    "\nUT\x82\xC9\x95\xCF\x8A\xB7\x82\xB5\x82\xDC\x82\xB7\x82\xA9 (y/n) ";
static const char ut_prompt_utf8[] =
    "\nUT\xE3\x81\xAB\xE5\xA4\x89\xE6\x8F\x9B\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x99\xE3\x81\x8B (y/n) ";

static const char* ut_prompt(const OutputStream& console)
{
    return console_uses_utf8(console.stream) ? ut_prompt_utf8 : ut_prompt_shift_jis;
}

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

static const char data_file_prompt[] = "\ndata file name = ";
static const char rows_prompt[] = "\ny axis =";
static const char columns_prompt[] = "x axis =";

static const char missing_answer[] = "Missing answer.\n";
static const char missing_answer_on_its_line[] = "\nMissing answer.\n";
static const char yes_or_no[] = "Please answer y or n.\n";
static const char rows_complaint[] = "y axis must be an integer from 2 to 79.\n";
static const char columns_complaint[] = "x axis must be an integer from 4 to 79.\n";
static_assert(min_rows == 2 && max_rows == 79 && min_columns == 4 && max_columns == 79,
              "the complaints name the ranges");

// The two axis questions: prompt, range, the complaint about an answer
// outside it, and the setting the answer goes to.
struct AxisQuestion {
    const char* prompt;
    int low, high;
    const char* complaint;
    int RunSettings::*answer;
};

static const AxisQuestion axis_questions[] = {
    {rows_prompt, min_rows, max_rows, rows_complaint, &RunSettings::rows},
    {columns_prompt, min_columns, max_columns, columns_complaint, &RunSettings::columns},
};

// An axis answer is kept up to 4095 bytes; a longer one is refused, since
// its tail was not kept.
constexpr std::size_t axis_answer_size = 4096;

// True when the first `length` bytes of `line` (of `size`) answer `question`,
// whose setting then holds the answer.
static bool answers_axis(const AxisQuestion& question, const char* line, std::size_t size,
                         std::size_t length, RunSettings& settings)
{
    return length < size &&
           parse_axis_answer(line, length, question.low, question.high, settings.*question.answer);
}

// Asks one axis question: null when it was read and accepted.
static const char* ask_axis(std::FILE* answers, OutputStream& console, const AxisQuestion& question,
                            RunSettings& settings)
{
    static char token[axis_answer_size];
    std::size_t length = 0;
    output_text(console, question.prompt);
    if (!read_answer(answers, console, token, sizeof token, length))
        return missing_answer;
    return answers_axis(question, token, sizeof token, length, settings) ? nullptr
                                                                         : question.complaint;
}

// The dialogue of piped or redirected answers: white-space-separated words,
// and the first wrong or missing one ends it.
static const char* ask_for_words(std::FILE* answers, OutputStream& console, RunSettings& settings)
{
    static char name[data_file_name_size];
    std::size_t length = 0;
    output_text(console, data_file_prompt);
    if (!read_answer(answers, console, name, sizeof name, length))
        return missing_answer;
    if (!keep_data_file_name(settings, name, length))
        return data_file_name_too_long;
    settings.names = answer_name_encoding(answers);

    char first[2];
    output_text(console, ut_prompt(console));
    if (!read_answer(answers, console, first, sizeof first, length))
        return missing_answer;
    settings.universal_time = first[0] == 'y';

    for (const AxisQuestion& question : axis_questions)
        if (const char* failure = ask_axis(answers, console, question, settings))
            return failure;
    return nullptr;
}

// The dialogue of answers typed at a console or a terminal: each answer is
// its line, and a wrong one is asked for again.

// Reads the next line typed, after flushing the prompt before it.  Keeps its
// first size - 1 bytes in `line`, NUL-terminated and without CRs, and its
// full length in `length`.  False when the answers end first.
static bool read_typed_line(std::FILE* answers, OutputStream& console, char* line, std::size_t size,
                            std::size_t& length)
{
    output_flush(console);
    int byte = read_answer_byte(answers);
    if (byte == EOF)
        return false;
    length = 0;
    for (; byte != EOF && byte != '\n'; byte = read_answer_byte(answers)) {
        if (byte == '\r')
            continue;
        if (length < size - 1)
            line[length] = static_cast<char>(byte);
        ++length;
    }
    line[length < size - 1 ? length : size - 1] = '\0';
    return true;
}

// The first `length` bytes of `text` without the blanks and tabs around
// them, moved to its start; their length.
static std::size_t trim_blanks(char* text, std::size_t length)
{
    std::size_t first = 0;
    while (first < length && (text[first] == ' ' || text[first] == '\t'))
        ++first;
    while (length > first && (text[length - 1] == ' ' || text[length - 1] == '\t'))
        --length;
    std::memmove(text, text + first, length - first);
    text[length - first] = '\0';
    return length - first;
}

// A name in double quotes, as a path copied from Explorer or dragged into
// the window has it, without them.
static std::size_t remove_quotes(char* text, std::size_t length)
{
    if (length < 2 || text[0] != '"' || text[length - 1] != '"')
        return length;
    std::memmove(text, text + 1, length - 2);
    text[length - 2] = '\0';
    return length - 2;
}

static unsigned byte_at(const char* text, std::size_t length, std::size_t i)
{
    return i < length ? static_cast<unsigned char>(text[i]) : 0u;
}

// The full-width forms that an IME types, U+FF01 to U+FF5E (EF BC 81 to
// EF BD 9E in UTF-8), as the ASCII characters 0x21 to 0x7E they stand
// for, and the ideographic space U+3000 (E3 80 80) as a blank; the length.
static std::size_t fold_full_width(char* text, std::size_t length)
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < length;) {
        unsigned first = byte_at(text, length, i);
        unsigned second = byte_at(text, length, i + 1);
        unsigned third = byte_at(text, length, i + 2);
        bool three_bytes = (first & 0xF0u) == 0xE0u && (second & 0xC0u) == 0x80u &&
                           (third & 0xC0u) == 0x80u;
        unsigned code = (first & 0x0Fu) << 12 | (second & 0x3Fu) << 6 | (third & 0x3Fu);
        if (three_bytes && code >= 0xFF01 && code <= 0xFF5E) {
            text[kept++] = static_cast<char>(code - 0xFF01 + 0x21);
            i += 3;
        } else if (three_bytes && code == 0x3000) {
            text[kept++] = ' ';
            i += 3;
        } else {
            text[kept++] = text[i++];
        }
    }
    text[kept] = '\0';
    return kept;
}

// The answer line of the UT and axis questions, folded and trimmed; its
// length, which is at least `size` when the answer was too long to keep.
static std::size_t typed_answer(char* line, std::size_t size, std::size_t length)
{
    if (length >= size)
        return length;
    return trim_blanks(line, fold_full_width(line, length));
}

// The answers ended: the message goes on a line of its own.
static const char* missing_typed_answer()
{
    return typed_end_ends_the_line() ? missing_answer : missing_answer_on_its_line;
}

// Asks for the data file until one opens; null when it is open in `data`.
static const char* ask_typed_data_file(std::FILE* answers, OutputStream& console,
                                       RunSettings& settings, std::FILE*& data)
{
    static char line[data_file_name_size + 2];  // room for the longest name in quotes
    for (;;) {
        std::size_t length = 0;
        output_text(console, data_file_prompt);
        if (!read_typed_line(answers, console, line, sizeof line, length))
            return missing_typed_answer();
        if (length < sizeof line)
            length = remove_quotes(line, trim_blanks(line, length));
        if (length == 0)
            continue;
        if (!keep_data_file_name(settings, line, length)) {
            output_text(console, data_file_name_too_long);
            continue;
        }
        settings.names = answer_name_encoding(answers);
        DataFile opened = open_data_file(settings, answers);
        if (opened.problem == DataFileProblem::none) {
            data = opened.stream;
            return nullptr;
        }
        say_data_file_problem(console, settings, opened, true);
    }
}

// Asks `prompt` until a line that is not empty is typed, folded and trimmed
// (typed_answer()) in `line` and `length`; false when the answers end.
static bool ask_typed_answer(std::FILE* answers, OutputStream& console, const char* prompt,
                             char* line, std::size_t size, std::size_t& length)
{
    do {
        output_text(console, prompt);
        if (!read_typed_line(answers, console, line, size, length))
            return false;
        length = typed_answer(line, size, length);
    } while (length == 0);
    return true;
}

// Asks the UT question until the answer starts with y or n, either case.
static const char* ask_typed_universal_time(std::FILE* answers, OutputStream& console,
                                            RunSettings& settings)
{
    static char line[axis_answer_size];
    std::size_t length = 0;
    while (ask_typed_answer(answers, console, ut_prompt(console), line, sizeof line, length)) {
        char first = length < sizeof line ? line[0] : '\0';
        if (first == 'y' || first == 'Y' || first == 'n' || first == 'N') {
            settings.universal_time = first == 'y' || first == 'Y';
            return nullptr;
        }
        output_text(console, yes_or_no);
    }
    return missing_typed_answer();
}

// Asks an axis question until the answer is an integer in its range.
static const char* ask_typed_axis(std::FILE* answers, OutputStream& console,
                                  const AxisQuestion& question, RunSettings& settings)
{
    static char line[axis_answer_size];
    std::size_t length = 0;
    while (ask_typed_answer(answers, console, question.prompt, line, sizeof line, length)) {
        if (answers_axis(question, line, sizeof line, length, settings))
            return nullptr;
        output_text(console, question.complaint);
    }
    return missing_typed_answer();
}

static const char* ask_typed_settings(std::FILE* answers, OutputStream& console,
                                      RunSettings& settings, std::FILE*& data)
{
    const char* failure = ask_typed_data_file(answers, console, settings, data);
    if (failure == nullptr)
        failure = ask_typed_universal_time(answers, console, settings);
    for (const AxisQuestion& question : axis_questions)
        if (failure == nullptr)
            failure = ask_typed_axis(answers, console, question, settings);
    if (failure != nullptr && data != nullptr) {
        close_data_file(settings, data);
        data = nullptr;
    }
    return failure;
}

Dialogue ask_settings(std::FILE* answers, OutputStream& console, RunSettings& settings)
{
    Dialogue end{nullptr, nullptr};
    if (answers_are_typed(answers))
        end.failure = ask_typed_settings(answers, console, settings, end.data);
    else
        end.failure = ask_for_words(answers, console, settings);
    return end;
}
