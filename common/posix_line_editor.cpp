// The platform layer on POSIX systems: the line editor (libedit) for
// answers typed at a terminal.  The locale it edits multibyte text in, its
// keys (Tab inserts itself), each question's own earlier answers to recall
// (from posix_history.cpp), and the typed line taken as the dialogue wants
// it.  A build without libedit has posix_no_line_editor.cpp instead.
#include "common/platform.h"
#include "common/posix_internal.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <editline/readline.h>

// The locale the editor reads and shows text in: the user's, but for one
// whose codeset is ASCII (the C or POSIX locale), whose terminals are shown
// UTF-8 here: then C.UTF-8.  Null when neither can be had.
static const char* editor_locale()
{
    static const char* chosen = nullptr;
    static bool asked = false;
    if (asked)
        return chosen;
    asked = true;
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    char saved[256] = "C";
    if (current != nullptr && std::strlen(current) < sizeof saved)
        std::strcpy(saved, current);
    static char user[256];
    const char* name = std::setlocale(LC_CTYPE, "");
    if (name != nullptr && std::strlen(name) < sizeof user && MB_CUR_MAX > 1) {
        std::strcpy(user, name);
        chosen = user;
    } else if (std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr) {
        chosen = "C.UTF-8";
    }
    std::setlocale(LC_CTYPE, saved);
    return chosen;
}

bool line_editor_available(std::FILE* input, std::FILE* shown)
{
    return is_standard_terminal(input) && is_standard_terminal(shown) && editor_locale() != nullptr;
}

// The program's own LC_CTYPE, set again once the editor is done.
struct SavedLocale {
    char name[256] = "C";
};

static void enter_editor_locale(SavedLocale& saved)
{
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    if (current != nullptr && std::strlen(current) < sizeof saved.name)
        std::strcpy(saved.name, current);
    std::setlocale(LC_CTYPE, editor_locale());
}

// The editor reads from `input` and shows on `shown`, the first time a
// line is edited; the history is read then.  Tab puts a tab in the answer,
// as the terminal's own line editing does, instead of completing a file or
// user name, which would look names up in the system's user database.
static void start_editor(std::FILE* input, std::FILE* shown)
{
    static bool started = false;
    if (started)
        return;
    started = true;
    rl_readline_name = "nightplot";
    rl_instream = input;
    rl_outstream = shown;
    SavedLocale saved;
    enter_editor_locale(saved);  // the editor learns its codeset as it starts
    rl_initialize();
    rl_parse_and_bind("bind ^I ed-insert");
    std::setlocale(LC_CTYPE, saved.name);
    start_answer_history();
}

// The editor reads and shows multibyte text in its locale (see
// editor_locale()), which the program takes on only while a line is
// edited.
bool edit_typed_line(std::FILE* input, std::FILE* shown, const char* prompt, int question,
                     char* line, std::size_t size, std::size_t& length)
{
    start_editor(input, shown);
    clear_history();
    for (int i = 0; i < history_answer_count(question); ++i)
        add_history(history_answer(question, i));
    std::size_t breaks = 0;  // line breaks before the prompt are written first
    while (prompt[breaks] == '\n')
        ++breaks;
    if (breaks > 0)
        write_stream(shown, prompt, breaks);
    std::fflush(shown);
    SavedLocale saved;
    enter_editor_locale(saved);
    char* typed = readline(prompt + breaks);
    std::setlocale(LC_CTYPE, saved.name);
    if (typed == nullptr)
        return false;
    length = 0;
    for (const char* c = typed; *c != '\0'; ++c) {
        if (*c == '\r')
            continue;
        if (length < size - 1)
            line[length] = *c;
        ++length;
    }
    line[length < size - 1 ? length : size - 1] = '\0';
    if (length < size)
        keep_typed_answer(question, line, length);
    std::free(typed);  // the editor's own allocation, once an answer
    return true;
}
