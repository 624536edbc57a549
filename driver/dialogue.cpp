#include "driver/dialogue.h"

#include <cstring>
#include <iterator>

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

// The questions, by number, as the line editor keeps their answers apart.
enum Question { name_question, ut_question, rows_question, columns_question };

// The two axis questions: their number, prompt, range, the complaint about
// an answer outside it, and the setting the answer goes to.
struct AxisQuestion {
    Question number;
    const char* prompt;
    int low, high;
    const char* complaint;
    int RunSettings::*answer;
};

static const AxisQuestion axis_questions[] = {
    {rows_question, rows_prompt, min_rows, max_rows, rows_complaint, &RunSettings::rows},
    {columns_question, columns_prompt, min_columns, max_columns, columns_complaint,
     &RunSettings::columns},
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

// Where the typed dialogue goes: `shown` is the person's terminal; when it
// is not the console (standard output goes to a pipe or a file), the
// console gets each question's prompt once, as piped answers give it.
struct Typing {
    std::FILE* answers;
    OutputStream& shown;
    OutputStream& console;
    bool prompted[typed_question_count];  // the console has the question's prompt
};

static bool console_is_apart(const Typing& typing)
{
    return &typing.shown != &typing.console;
}

// Reads the next line typed to `question` after its prompt.  Keeps its
// first size - 1 bytes in `line`, NUL-terminated and without CRs, and its
// full length in `length`.  False when the answers end first.
static bool read_typed_line(Typing& typing, int question, const char* shown_prompt,
                            const char* console_prompt, char* line, std::size_t size,
                            std::size_t& length)
{
    if (console_is_apart(typing) && !typing.prompted[question]) {
        output_text(typing.console, console_prompt);
        typing.prompted[question] = true;
    }
    output_flush(typing.shown);
    if (line_editor_available(typing.answers, typing.shown.stream))
        return edit_typed_line(typing.answers, typing.shown.stream, shown_prompt, question, line,
                               size, length);
    output_text(typing.shown, shown_prompt);
    output_flush(typing.shown);
    int byte = read_answer_byte(typing.answers);
    if (byte == EOF)
        return false;
    length = 0;
    for (; byte != EOF && byte != '\n'; byte = read_answer_byte(typing.answers)) {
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

// `text` without its first and last byte, when they are `quote`.
static bool strip_quotes(char* text, std::size_t& length, char quote)
{
    if (length < 2 || text[0] != quote || text[length - 1] != quote)
        return false;
    std::memmove(text, text + 1, length - 2);
    length -= 2;
    text[length] = '\0';
    return true;
}

// A name in single quotes as a shell writes it, each ' inside as '\'':
// without them.
static std::size_t remove_single_quotes(char* text, std::size_t length)
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] == '\'' && i + 3 < length + 1 && std::memcmp(text + i, "'\\''", 4) == 0)
            i += 3;
        text[kept++] = text[i];
    }
    text[kept] = '\0';
    return kept;
}

// A name with backslash escapes (my\ night.txt): each backslash gives the
// byte after it.
static std::size_t remove_backslashes(char* text, std::size_t length)
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] == '\\' && i + 1 < length)
            ++i;
        text[kept++] = text[i];
    }
    text[kept] = '\0';
    return kept;
}

// ~/ at the start of a name: the home folder, when the name still fits.
static std::size_t expand_home(char* text, std::size_t length, std::size_t size)
{
    const char* home = home_folder();
    if (length < 2 || text[0] != '~' || text[1] != '/' || home == nullptr)
        return length;
    std::size_t home_length = std::strlen(home);
    if (home_length + length - 1 >= size)
        return length;
    std::memmove(text + home_length, text + 1, length);  // the NUL too
    std::memcpy(text, home, home_length);
    return home_length + length - 1;
}

// A typed name as the person meant it: in double quotes, as Explorer's
// "Copy as path" and a dropped file give it, without them; where names
// follow the shell's quoting, also in single quotes or with backslash
// escapes, as a POSIX terminal pastes a dropped file, and ~/ for the home
// folder.
static std::size_t unquote_name(char* text, std::size_t length, std::size_t size)
{
    if (strip_quotes(text, length, '"') || !names_follow_shell_quoting())
        return length;
    if (strip_quotes(text, length, '\''))
        length = remove_single_quotes(text, length);
    else
        length = remove_backslashes(text, length);
    return expand_home(text, length, size);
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

// The same forms in Shift_JIS (code page 932): the two bytes of U+FF01 to
// U+FF5E in order, and 81 40 for the ideographic space.
static const unsigned short shift_jis_full_width[] = {
    0x8149, 0xEEFC, 0x8194, 0x8190, 0x8193, 0x8195, 0xEEFB, 0x8169, 0x816A, 0x8196, 0x817B, 0x8143,
    0x817C, 0x8144, 0x815E, 0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254, 0x8255, 0x8256, 0x8257,
    0x8258, 0x8146, 0x8147, 0x8183, 0x8181, 0x8184, 0x8148, 0x8197, 0x8260, 0x8261, 0x8262, 0x8263,
    0x8264, 0x8265, 0x8266, 0x8267, 0x8268, 0x8269, 0x826A, 0x826B, 0x826C, 0x826D, 0x826E, 0x826F,
    0x8270, 0x8271, 0x8272, 0x8273, 0x8274, 0x8275, 0x8276, 0x8277, 0x8278, 0x8279, 0x816D, 0x815F,
    0x816E, 0x814F, 0x8151, 0x814D, 0x8281, 0x8282, 0x8283, 0x8284, 0x8285, 0x8286, 0x8287, 0x8288,
    0x8289, 0x828A, 0x828B, 0x828C, 0x828D, 0x828E, 0x828F, 0x8290, 0x8291, 0x8292, 0x8293, 0x8294,
    0x8295, 0x8296, 0x8297, 0x8298, 0x8299, 0x829A, 0x816F, 0x8162, 0x8170, 0x8160,
};
static_assert(std::size(shift_jis_full_width) == 0x7E - 0x21 + 1);

static bool is_shift_jis_lead(unsigned byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// The ASCII character a Shift_JIS pair stands for, or 0.
static char shift_jis_folded(unsigned pair)
{
    if (pair == 0x8140)
        return ' ';
    for (std::size_t i = 0; i < std::size(shift_jis_full_width); ++i)
        if (shift_jis_full_width[i] == pair)
            return static_cast<char>(0x21 + i);
    return '\0';
}

static std::size_t fold_shift_jis_full_width(char* text, std::size_t length)
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < length;) {
        unsigned first = byte_at(text, length, i);
        if (is_shift_jis_lead(first) && i + 1 < length) {
            char folded = shift_jis_folded(first << 8 | byte_at(text, length, i + 1));
            if (folded != '\0') {
                text[kept++] = folded;
            } else {
                text[kept++] = text[i];
                text[kept++] = text[i + 1];
            }
            i += 2;
        } else {
            text[kept++] = text[i++];
        }
    }
    text[kept] = '\0';
    return kept;
}

// The answer line of the UT and axis questions, folded in the answers'
// encoding and trimmed; its length, which is at least `size` when the
// answer was too long to keep.
static std::size_t typed_answer(const Typing& typing, char* line, std::size_t size,
                                std::size_t length)
{
    if (length >= size)
        return length;
    length = console_uses_shift_jis(typing.answers) ? fold_shift_jis_full_width(line, length)
                                                    : fold_full_width(line, length);
    return trim_blanks(line, length);
}

// The answers ended: the message goes on a line of its own on the
// person's terminal; a console apart gets it as piped answers would.
static const char* missing_typed_answer(Typing& typing)
{
    const char* on_screen = cursor_at_line_start(typing.shown.stream) ? missing_answer
                                                                      : missing_answer_on_its_line;
    if (!console_is_apart(typing))
        return on_screen;
    output_text(typing.shown, on_screen);
    output_flush(typing.shown);
    return missing_answer;
}

// Asks for the data file until one opens; null when it is open in `data`.
static const char* ask_typed_data_file(Typing& typing, RunSettings& settings, std::FILE*& data)
{
    static char line[data_file_name_size + 2];  // room for the longest name in quotes
    for (;;) {
        std::size_t length = 0;
        if (!read_typed_line(typing, name_question, data_file_prompt, data_file_prompt, line,
                             sizeof line, length))
            return missing_typed_answer(typing);
        if (length < sizeof line)
            length = unquote_name(line, trim_blanks(line, length), sizeof line);
        if (length == 0)
            continue;
        if (!keep_data_file_name(settings, line, length)) {
            output_text(typing.shown, data_file_name_too_long);
            continue;
        }
        settings.names = answer_name_encoding(typing.answers);
        DataFile opened = open_data_file(settings, typing.answers);
        if (opened.problem == DataFileProblem::none) {
            data = opened.stream;
            return nullptr;
        }
        say_data_file_problem(typing.shown, settings, opened, true);
    }
}

// Asks `question` until a line that is not empty is typed, folded and
// trimmed (typed_answer()) in `line` and `length`; false when the answers
// end.
static bool ask_typed_answer(Typing& typing, int question, const char* shown_prompt,
                             const char* console_prompt, char* line, std::size_t size,
                             std::size_t& length)
{
    do {
        if (!read_typed_line(typing, question, shown_prompt, console_prompt, line, size, length))
            return false;
        length = typed_answer(typing, line, size, length);
    } while (length == 0);
    return true;
}

// Asks the UT question until the answer starts with y or n, either case.
static const char* ask_typed_universal_time(Typing& typing, RunSettings& settings)
{
    static char line[axis_answer_size];
    std::size_t length = 0;
    while (ask_typed_answer(typing, ut_question, ut_prompt(typing.shown), ut_prompt(typing.console),
                            line, sizeof line, length)) {
        char first = length < sizeof line ? line[0] : '\0';
        if (first == 'y' || first == 'Y' || first == 'n' || first == 'N') {
            settings.universal_time = first == 'y' || first == 'Y';
            return nullptr;
        }
        output_text(typing.shown, yes_or_no);
    }
    return missing_typed_answer(typing);
}

// Asks an axis question until the answer is an integer in its range.
static const char* ask_typed_axis(Typing& typing, const AxisQuestion& question,
                                  RunSettings& settings)
{
    static char line[axis_answer_size];
    std::size_t length = 0;
    while (ask_typed_answer(typing, question.number, question.prompt, question.prompt, line,
                            sizeof line, length)) {
        if (answers_axis(question, line, sizeof line, length, settings))
            return nullptr;
        output_text(typing.shown, question.complaint);
    }
    return missing_typed_answer(typing);
}

static const char* ask_typed_settings(Typing& typing, RunSettings& settings, std::FILE*& data)
{
    const char* failure = ask_typed_data_file(typing, settings, data);
    if (failure == nullptr)
        failure = ask_typed_universal_time(typing, settings);
    for (const AxisQuestion& question : axis_questions)
        if (failure == nullptr)
            failure = ask_typed_axis(typing, question, settings);
    output_flush(typing.shown);
    if (failure == nullptr) {
        for (int question = 0; question < typed_question_count; ++question)
            keep_taken_answer(question);  // each question's latest line was its answer
        save_typed_answers();
    } else if (data != nullptr) {
        close_data_file(settings, data);
        data = nullptr;
    }
    return failure;
}

Dialogue ask_settings(std::FILE* answers, OutputStream& console, OutputStream& shown,
                      RunSettings& settings)
{
    Dialogue end{nullptr, nullptr};
    if (answers_are_typed(answers)) {
        Typing typing{answers, shown, console, {}};
        end.failure = ask_typed_settings(typing, settings, end.data);
    } else {
        end.failure = ask_for_words(answers, console, settings);
    }
    return end;
}
