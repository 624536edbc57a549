#include "driver/dialogue.h"

#include "common/platform.h"
#include "driver/axis_answer.h"
#include "driver/data_file.h"
#include "driver/typed_text.h"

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

// How the person's terminal forms characters of its bytes.
static TypedEncoding typed_encoding(const Typing& typing)
{
    return console_uses_shift_jis(typing.answers) ? TypedEncoding::shift_jis : TypedEncoding::utf8;
}

// A typed name as the person meant it: in double quotes, as Explorer's
// "Copy as path" and a dropped file give it, without them; where names
// follow the shell's quoting, also in single quotes or with backslash
// escapes, as a POSIX terminal pastes a dropped file, and ~/ for the home
// folder.
static std::size_t typed_name(const Typing& typing, char* line, std::size_t size,
                              std::size_t length)
{
    TypedEncoding encoding = typed_encoding(typing);
    NameRules rules{names_follow_shell_quoting(), encoding, home_folder()};
    return unquote_typed_name(line, trim_typed_blanks(line, length, encoding), size, rules);
}

// The answer line of the UT and axis questions, folded in the answers'
// encoding and trimmed; its length, which is at least `size` when the
// answer was too long to keep.
static std::size_t typed_answer(const Typing& typing, char* line, std::size_t size,
                                std::size_t length)
{
    if (length >= size)
        return length;
    TypedEncoding encoding = typed_encoding(typing);
    return trim_typed_blanks(line, fold_full_width(line, length, encoding), encoding);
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
            length = typed_name(typing, line, sizeof line, length);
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

// Asks the UT question until the answer says yes or no (read_yes_or_no()).
static const char* ask_typed_universal_time(Typing& typing, RunSettings& settings)
{
    static char line[axis_answer_size];
    std::size_t length = 0;
    while (ask_typed_answer(typing, ut_question, ut_prompt(typing.shown), ut_prompt(typing.console),
                            line, sizeof line, length)) {
        YesOrNo said = length < sizeof line ? read_yes_or_no(line, length, typed_encoding(typing))
                                            : YesOrNo::neither;
        if (said != YesOrNo::neither) {
            settings.universal_time = said == YesOrNo::yes;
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
