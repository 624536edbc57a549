// The platform layer on POSIX systems: the line editor for answers typed
// at a terminal (common/line_editor.h edits the line).  The locale its
// widths come from, the terminal in raw mode while a line is edited and put
// back afterwards (also by an ending signal, through posix_process.cpp's
// handler), a resized window noted by SIGWINCH's handler and redrawn by the
// editor, each question's earlier answers to recall (from
// posix_history.cpp, in UTF-8, converted for a Shift_JIS terminal), and
// the taken answers kept there.  A build without the line editor has
// posix_no_line_editor.cpp instead.
#include "common/line_editor.h"
#include "common/platform.h"
#include "common/posix_internal.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <iconv.h>
#include <locale.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

// The locale the editor measures text in: the user's, but for one whose
// codeset is ASCII (the C or POSIX locale), whose terminals are shown
// UTF-8 here: then C.UTF-8.  Null when neither can be had.
static locale_t ask_editor_locale()
{
    locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (user != static_cast<locale_t>(0)) {
        locale_t before = uselocale(user);
        bool multibyte = MB_CUR_MAX > 1;
        uselocale(before);
        if (multibyte)
            return user;
        freelocale(user);
    }
    return newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
}

static locale_t editor_locale()
{
    static const locale_t chosen = ask_editor_locale();
    return chosen;
}

bool line_editor_available(std::FILE* input, std::FILE* shown)
{
    return is_standard_terminal(input) && is_standard_terminal(shown) &&
           editor_locale() != static_cast<locale_t>(0);
}

// The terminal: raw mode while a line is edited.

// The settings the terminal had, and its descriptor while they are changed
// (else -1), for restore_typed_terminal() to put back from a signal handler.
static struct termios saved_settings;
static volatile std::sig_atomic_t raw_terminal = -1;

void restore_typed_terminal()
{
    int descriptor = raw_terminal;
    if (descriptor >= 0)
        tcsetattr(descriptor, TCSANOW, &saved_settings);  // safe in a signal handler
}

// Keys come byte by byte, without echo; Ctrl-C and the other signal keys
// still work, and output keeps its line breaks.  Typed-ahead keys are kept.
static bool enter_raw_mode(int descriptor)
{
    if (tcgetattr(descriptor, &saved_settings) != 0)
        return false;
    struct termios raw = saved_settings;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    raw_terminal = descriptor;
    if (tcsetattr(descriptor, TCSANOW, &raw) == 0)
        return true;
    raw_terminal = -1;
    return false;
}

static void leave_raw_mode()
{
    restore_typed_terminal();
    raw_terminal = -1;
}

// A resized window: the handler only notes it, the editor redraws.
static volatile std::sig_atomic_t window_resized = 0;

static void note_resize(int)
{
    window_resized = 1;
}

static void handle_resizes()
{
    static bool handled = false;
    if (handled)
        return;
    handled = true;
    struct sigaction resize = {};
    resize.sa_handler = note_resize;  // no SA_RESTART: the wait ends for it
    sigemptyset(&resize.sa_mask);
    sigaction(SIGWINCH, &resize, nullptr);
}

static int window_columns(std::FILE* shown)
{
    struct winsize size = {};
    if (ioctl(fileno(shown), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

// Encodings: the history file is UTF-8, a Shift_JIS terminal's lines are
// converted to and from code page 932, whose 0x5C is a backslash.

static LineEncoding terminal_encoding(std::FILE* shown)
{
    return console_uses_shift_jis(shown) ? LineEncoding::shift_jis : LineEncoding::utf8;
}

// `count` bytes of `text` converted from `from` to `to` into `converted`
// (`size` bytes, NUL-terminated); false when a byte does not convert or
// the result does not fit.
static bool convert(const char* from, const char* to, const char* text, std::size_t count,
                    char* converted, std::size_t size, std::size_t& length)
{
    iconv_t converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1))
        return false;
    char* in = const_cast<char*>(text);
    char* out = converted;
    std::size_t in_left = count, out_left = size - 1;
    bool done = iconv(converter, &in, &in_left, &out, &out_left) != static_cast<std::size_t>(-1) &&
                iconv(converter, nullptr, nullptr, &out, &out_left) != static_cast<std::size_t>(-1);
    iconv_close(converter);
    length = static_cast<std::size_t>(out - converted);
    *out = '\0';
    return done;
}

// The line of the latest answer typed to each question, without the blanks
// around it, for keep_taken_answer().
struct TypedLines {
    char lines[typed_question_count][edited_line_size];
    std::size_t lengths[typed_question_count];
};
static TypedLines typed_lines;
static LineEncoding typed_encoding = LineEncoding::utf8;

static void note_typed_line(int question, const EditedLine& line)
{
    if (question < 0 || question >= typed_question_count)
        return;
    std::size_t first = 0;
    std::size_t length = trim_answer_blanks(line.bytes, line.length, line.encoding, first);
    std::memcpy(typed_lines.lines[question], line.bytes + first, length);
    typed_lines.lines[question][length] = '\0';
    typed_lines.lengths[question] = length;
    typed_encoding = line.encoding;
}

void keep_taken_answer(int question)
{
    if (question < 0 || question >= typed_question_count)
        return;
    const char* answer = typed_lines.lines[question];
    std::size_t length = typed_lines.lengths[question];
    if (length == 0 || std::memchr(answer, '\0', length) != nullptr)
        return;
    if (typed_encoding == LineEncoding::utf8) {
        keep_typed_answer(question, answer, length);
        return;
    }
    static char converted[edited_line_size * 3 / 2 + 1];
    std::size_t converted_length = 0;
    if (convert("CP932", "UTF-8", answer, length, converted, sizeof converted, converted_length))
        keep_typed_answer(question, converted, converted_length);
}

// Recalling: Up and Down walk the question's earlier answers, the line
// being typed kept aside until Down comes back to it.
struct Recall {
    int question;
    int position;  // the answer shown, or the count of answers for the typed line
    EditedLine typed;
};

static void show_answer(EditedLine& line, const Recall& recall)
{
    const char* answer = history_answer(recall.question, recall.position);
    std::size_t length = std::strlen(answer);
    static char converted[edited_line_size];
    std::size_t converted_length = 0;
    if (line.encoding == LineEncoding::shift_jis &&
        convert("UTF-8", "CP932", answer, length, converted, sizeof converted, converted_length))
        set_line(line, converted, converted_length);
    else
        set_line(line, answer, length);
}

static EditResult recall_answer(EditedLine& line, Recall& recall, bool previous)
{
    int count = history_answer_count(recall.question);
    if (previous ? recall.position == 0 : recall.position >= count)
        return EditResult::refused;
    if (recall.position == count)
        recall.typed = line;
    recall.position += previous ? -1 : 1;
    if (recall.position == count)
        line = recall.typed;
    else
        show_answer(line, recall);
    return EditResult::edited;
}

// Drawing: the prompt and the line on one row, scrolled sideways as the
// cursor needs, redrawn whole after each batch of keys.

struct Drawing {
    char text[256 + edited_line_size];  // the prompt, then the line
    std::size_t prompt_length;
    std::size_t first;  // the first byte shown
    int columns;        // the window's width when it was last drawn
    int row_columns;    // the columns the drawn row took then, the cursor's included
    char out[4 * (256 + edited_line_size) + 64];
};
static Drawing drawing;

// A window narrowed below the drawn row: a terminal that reflows its lines
// (most do) has broken the row in its own way, with the cursor on one of
// its parts, and joins them again when it is widened.  The line is then
// drawn again on a row of its own below, everything after it cleared, so
// that what it shows never depends on the terminal's reflowing; the
// earlier row stays above as it was left.  Otherwise the row is drawn over.
static std::size_t move_to_row_start(int columns, char* out)
{
    bool broken = columns < drawing.columns && drawing.row_columns > columns;
    return static_cast<std::size_t>(std::snprintf(out, 32, broken ? "\r\n\033[J" : "\r\033[J"));
}

static void draw_line(std::FILE* shown, const EditedLine& line)
{
    std::memcpy(drawing.text + drawing.prompt_length, line.bytes, line.length);
    std::size_t count = drawing.prompt_length + line.length;
    int columns = window_columns(shown);
    LineView view = view_line(drawing.text, count, drawing.prompt_length + line.cursor,
                              drawing.first, columns, line.encoding);
    drawing.first = view.first;
    std::size_t used = move_to_row_start(columns, drawing.out);
    drawing.columns = columns;
    drawing.row_columns = view.cursor_column + 1;
    int shown_columns = 0;
    for (std::size_t at = view.first; at < view.last;) {
        std::size_t size = character_size(drawing.text + at, view.last - at, line.encoding);
        used += character_shown(drawing.text + at, size, drawing.out + used);
        shown_columns += character_columns(drawing.text + at, size);
        at += size;
    }
    used += static_cast<std::size_t>(std::snprintf(drawing.out + used, 32, "\r"));
    if (shown_columns > drawing.row_columns)
        drawing.row_columns = shown_columns;
    if (view.cursor_column > 0)
        used += static_cast<std::size_t>(
            std::snprintf(drawing.out + used, 32, "\033[%dC", view.cursor_column));
    write_stream(shown, drawing.out, used);
    std::fflush(shown);
}

static void start_drawing(const char* prompt)
{
    std::size_t length = std::strlen(prompt);
    if (length > sizeof drawing.text - edited_line_size)
        length = sizeof drawing.text - edited_line_size;
    std::memcpy(drawing.text, prompt, length);
    drawing.prompt_length = length;
    drawing.first = 0;
    drawing.columns = 0;
    drawing.row_columns = 0;
}

// Reading keys: the bytes read and not yet taken, kept for the next line
// when they were typed ahead of its prompt.
struct PendingKeys {
    char bytes[256];
    std::size_t count;
};
static PendingKeys pending;

// Waits for bytes on `input` with SIGWINCH let through (it is held back
// otherwise, so that none comes between a look at the flag and the wait).
// False when the answers end: end of file or the terminal gone.
static bool read_keys(std::FILE* input, const sigset_t& waiting_mask)
{
    struct pollfd ready = {fileno(input), POLLIN, 0};
    if (ppoll(&ready, 1, nullptr, &waiting_mask) < 0)
        return errno == EINTR;
    ssize_t count = read(fileno(input), pending.bytes + pending.count,
                         sizeof pending.bytes - pending.count);
    if (count < 0)
        return errno == EINTR || errno == EAGAIN;
    if (count == 0)
        return false;
    pending.count += static_cast<std::size_t>(count);
    return true;
}

// The next key of the pending bytes, Ctrl-V and the byte it quotes taken as
// one insert.
static Key next_key(LineEncoding encoding)
{
    Key key = decode_key(pending.bytes, pending.count, encoding);
    if (key.kind == KeyKind::quote)
        return pending.count < 2 ? Key{KeyKind::incomplete, 0} : Key{KeyKind::quote, 2};
    return key;
}

static EditResult take_key(EditedLine& line, Recall& recall, const Key& key)
{
    if (key.kind == KeyKind::quote)
        return insert_bytes(line, pending.bytes + 1, 1) ? EditResult::edited : EditResult::refused;
    EditResult result = apply_key(line, key, pending.bytes);
    if (result == EditResult::recall_previous || result == EditResult::recall_next)
        result = recall_answer(line, recall, result == EditResult::recall_previous);
    return result;
}

// Edits `line` until Enter (accepted) or the end of the answers (ended).
static EditResult edit_line(std::FILE* input, std::FILE* shown, EditedLine& line, Recall& recall,
                            const sigset_t& waiting_mask)
{
    draw_line(shown, line);
    for (;;) {
        bool changed = false;
        for (;;) {
            Key key = next_key(line.encoding);
            if (key.kind == KeyKind::incomplete && pending.count == sizeof pending.bytes)
                key = {KeyKind::ignored, 1};  // no key is that long
            if (key.kind == KeyKind::incomplete)
                break;
            EditResult result = take_key(line, recall, key);
            pending.count -= key.size;
            std::memmove(pending.bytes, pending.bytes + key.size, pending.count);
            if (result == EditResult::accepted || result == EditResult::ended)
                return result;
            if (result == EditResult::refused)
                write_stream(shown, "\a", 1);
            changed = true;
        }
        if (changed || window_resized != 0) {
            window_resized = 0;
            draw_line(shown, line);
        }
        if (!read_keys(input, waiting_mask))
            return EditResult::ended;
    }
}

// The accepted line shown from its prompt, as far as the row goes, so that
// the question stays on the screen with its answer; then the row ended.
static void finish_line(std::FILE* shown, EditedLine& line)
{
    line.cursor = 0;
    drawing.first = 0;
    draw_line(shown, line);
    write_stream(shown, "\r\n", 2);
    std::fflush(shown);
}

// The typed line as the dialogue wants it: its first size - 1 bytes,
// without CR bytes, and its full length.
static void hand_over(const EditedLine& typed, char* line, std::size_t size, std::size_t& length)
{
    length = 0;
    for (std::size_t at = 0; at < typed.length; ++at) {
        if (typed.bytes[at] == '\r')
            continue;
        if (length < size - 1)
            line[length] = typed.bytes[at];
        ++length;
    }
    line[length < size - 1 ? length : size - 1] = '\0';
}

bool edit_typed_line(std::FILE* input, std::FILE* shown, const char* prompt, int question,
                     char* line, std::size_t size, std::size_t& length)
{
    start_answer_history();
    handle_resizes();
    std::size_t breaks = 0;  // line breaks before the prompt are written first
    while (prompt[breaks] == '\n')
        ++breaks;
    if (breaks > 0)
        write_stream(shown, prompt, breaks);
    std::fflush(shown);
    start_drawing(prompt + breaks);
    static EditedLine typed;
    typed.encoding = terminal_encoding(shown);
    typed.length = 0;
    typed.cursor = 0;
    static Recall recall;
    recall.question = question;
    recall.position = history_answer_count(question);
    sigset_t resize, before;
    sigemptyset(&resize);
    sigaddset(&resize, SIGWINCH);
    sigprocmask(SIG_BLOCK, &resize, &before);
    sigset_t waiting_mask = before;
    sigdelset(&waiting_mask, SIGWINCH);
    locale_t program_locale = uselocale(editor_locale());
    bool raw = enter_raw_mode(fileno(input));
    EditResult result = edit_line(input, shown, typed, recall, waiting_mask);
    if (result == EditResult::accepted)
        finish_line(shown, typed);
    if (raw)
        leave_raw_mode();
    uselocale(program_locale);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    if (result != EditResult::accepted)
        return false;
    hand_over(typed, line, size, length);
    note_typed_line(question, typed);
    return true;
}
