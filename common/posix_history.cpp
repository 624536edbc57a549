// The platform layer on POSIX systems: the history of typed answers.  The
// answers kept in memory for each question, this run's kept apart, the
// history file's place (under $XDG_STATE_HOME, or ~/.local/state, or
// NIGHTPLOT_HISTORY), reading its last 64 KiB and writing it again under a
// lock.  Built only with the line editor (posix_line_editor.cpp), which
// recalls these answers; posix_no_line_editor.cpp stands in for both.
#include "common/platform.h"
#include "common/posix_internal.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// The answers typed to each question, oldest first: those of earlier runs
// from the history file, then this run's.  A longer answer is not kept.
constexpr int history_depth = 100;
constexpr std::size_t history_answer_size = 512;
// Of the history file only its last 64 KiB are read: the latest answers,
// however long the file has grown.
constexpr std::size_t history_read_size = 64 * 1024;
// This run's answers are kept apart too, to be added to what the file holds
// when it is written, which another run may have written meanwhile.
constexpr int run_answer_depth = 64;

struct AnswerHistory {
    char answers[typed_question_count][history_depth][history_answer_size];
    int counts[typed_question_count];
    bool editor_started;  // answers were typed with the editor: the file keeps them
};

struct RunAnswers {
    int questions[run_answer_depth];
    char answers[run_answer_depth][history_answer_size];
    int count;
};

static AnswerHistory history;
static RunAnswers run_answers;

// True when an answer of `length` bytes is kept: not empty, and with its
// NUL no longer than a slot.
static bool fits_a_slot(std::size_t length)
{
    return length > 0 && length < history_answer_size;
}

// Appends `answer` to the answers of `question`, the oldest going first when
// they are `history_depth`; one that repeats the latest is not kept twice.
static void remember_answer(int question, const char* answer, std::size_t length)
{
    if (question < 0 || question >= typed_question_count || !fits_a_slot(length))
        return;
    int& count = history.counts[question];
    char(*answers)[history_answer_size] = history.answers[question];
    if (count > 0 && std::strcmp(answers[count - 1], answer) == 0)
        return;
    if (count == history_depth) {
        std::memmove(answers[0], answers[1], (history_depth - 1) * history_answer_size);
        --count;
    }
    std::memcpy(answers[count], answer, length + 1);
    ++count;
}

// Keeps a typed answer among this run's, the oldest going first when they
// are `run_answer_depth`.
static void note_run_answer(int question, const char* answer, std::size_t length)
{
    if (!fits_a_slot(length))
        return;
    if (run_answers.count == run_answer_depth) {
        std::memmove(run_answers.questions, run_answers.questions + 1,
                     (run_answer_depth - 1) * sizeof run_answers.questions[0]);
        std::memmove(run_answers.answers[0], run_answers.answers[1],
                     (run_answer_depth - 1) * history_answer_size);
        --run_answers.count;
    }
    run_answers.questions[run_answers.count] = question;
    std::memcpy(run_answers.answers[run_answers.count], answer, length + 1);
    ++run_answers.count;
}

// True when `folder` is the user's alone: a folder the user owns that no
// one else can write, where no one else can put a file or a link in the
// history file's place.
static bool folder_is_private(const char* folder)
{
    struct stat status;
    return stat(folder, &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == geteuid() &&
           (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The history file's path, or null when there is to be none: the file
// NIGHTPLOT_HISTORY names (empty: none; a symbolic link: the file it leads
// to), else nightplot/history under $XDG_STATE_HOME or ~/.local/state, in a
// folder that is the user's alone, which history_folder then holds.  With
// `make_folders`, the default folders are made as they are missing.
static char history_folder[PATH_MAX];

static const char* history_path(bool make_folders)
{
    static char path[PATH_MAX];
    if (const char* chosen = std::getenv("NIGHTPLOT_HISTORY")) {
        if (*chosen == '\0' || std::strlen(chosen) >= sizeof path)
            return nullptr;
        struct stat status;
        if (lstat(chosen, &status) == 0 && S_ISLNK(status.st_mode)) {
            if (realpath(chosen, path) == nullptr)
                return nullptr;
        } else {
            std::strcpy(path, chosen);
        }
    } else {
        const char* state = std::getenv("XDG_STATE_HOME");
        const char* home = home_folder();
        int written = 0;
        if (state != nullptr && state[0] == '/')
            written = std::snprintf(path, sizeof path, "%s/nightplot", state);
        else if (home != nullptr)
            written = std::snprintf(path, sizeof path, "%s/.local/state/nightplot", home);
        else
            return nullptr;
        if (written <= 0 || static_cast<std::size_t>(written) + sizeof "/history" > sizeof path)
            return nullptr;
        if (make_folders)
            for (char* slash = path + 1;; ++slash) {
                bool last = *slash == '\0';
                if (*slash == '/' || last) {
                    *slash = '\0';
                    mkdir(path, 0700);  // an existing one stays as it is
                    if (!last)
                        *slash = '/';
                }
                if (last)
                    break;
            }
        std::strcat(path, "/history");
    }
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr) {
        std::strcpy(history_folder, ".");
    } else {
        std::size_t length = slash == path ? 1 : static_cast<std::size_t>(slash - path);
        std::memcpy(history_folder, path, length);
        history_folder[length] = '\0';
    }
    return folder_is_private(history_folder) ? path : nullptr;
}

// The history file opened for reading when it is a regular file, without
// following a link or waiting on a FIFO; -1 otherwise.
static int open_history(const char* path)
{
    int descriptor = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat status;
    if (descriptor >= 0 && (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))) {
        close(descriptor);
        descriptor = -1;
    }
    return descriptor;
}

// The history file holds a line per answer, oldest first: the question's
// number, a blank and the answer.  Its last `history_read_size` bytes are
// read, from the first line that starts in them; a line too long for an
// answer is passed over.
static void read_history_into_memory(const char* path)
{
    int descriptor = open_history(path);
    if (descriptor < 0)
        return;
    static char text[history_read_size];
    struct stat status;
    off_t start = 0;
    if (fstat(descriptor, &status) == 0 && status.st_size > static_cast<off_t>(sizeof text))
        start = status.st_size - static_cast<off_t>(sizeof text);
    ssize_t count = pread(descriptor, text, sizeof text, start);
    close(descriptor);
    if (count <= 0)
        return;
    const char* end = text + count;
    const char* line = text;
    if (start > 0) {  // the first line may have begun before what was read
        line = static_cast<const char*>(std::memchr(text, '\n', static_cast<std::size_t>(count)));
        if (line == nullptr)
            return;
        ++line;
    }
    while (line < end) {
        const char* newline = static_cast<const char*>(
            std::memchr(line, '\n', static_cast<std::size_t>(end - line)));
        if (newline == nullptr)
            break;  // cut short
        std::size_t length = static_cast<std::size_t>(newline - line);
        if (length >= 2 && length - 2 < history_answer_size && line[0] >= '0' &&
            line[0] < '0' + typed_question_count && line[1] == ' ') {
            static char answer[history_answer_size];
            std::memcpy(answer, line + 2, length - 2);
            answer[length - 2] = '\0';
            if (std::strlen(answer) == length - 2)  // no NUL byte inside
                remember_answer(line[0] - '0', answer, length - 2);
        }
        line = newline + 1;
    }
}

void start_answer_history()
{
    if (history.editor_started)
        return;
    history.editor_started = true;
    if (const char* path = history_path(false))
        read_history_into_memory(path);
}

int history_answer_count(int question)
{
    return history.counts[question];
}

const char* history_answer(int question, int index)
{
    return history.answers[question][index];
}

void keep_typed_answer(int question, const char* answer, std::size_t length)
{
    remember_answer(question, answer, length);
    note_run_answer(question, answer, length);
}

// The answers written to a new file beside `path`, renamed over it.
static void write_history_file(const char* path)
{
    static char next[PATH_MAX + 16];
    if (std::snprintf(next, sizeof next, "%s.XXXXXX", path) >= static_cast<int>(sizeof next))
        return;
    int descriptor = mkostemp(next, O_CLOEXEC);  // made new, mode 0600, no link followed
    std::FILE* file = descriptor >= 0 ? fdopen(descriptor, "w") : nullptr;
    if (file == nullptr) {
        if (descriptor >= 0) {
            close(descriptor);
            unlink(next);
        }
        return;
    }
    for (int question = 0; question < typed_question_count; ++question)
        for (int i = 0; i < history.counts[question]; ++i)
            std::fprintf(file, "%d %s\n", question, history.answers[question][i]);
    // On disk before the rename, as the plot file is, so that a power cut
    // leaves the earlier history rather than an empty one.
    bool written = std::fflush(file) == 0 && fdatasync(descriptor) == 0;
    if (std::fclose(file) != 0 || !written || rename(next, path) != 0)
        unlink(next);
}

// Under a lock on the folder, so that two runs that end together keep both
// their answers: what the file holds now, then this run's answers.  A file
// in the way that is no regular file, or one made read-only, stays as it
// is.
void save_typed_answers()
{
    if (!history.editor_started)
        return;
    const char* path = history_path(true);
    if (path == nullptr)
        return;
    struct stat status;
    if (lstat(path, &status) == 0 && (!S_ISREG(status.st_mode) || (status.st_mode & S_IWUSR) == 0))
        return;
    int lock = open(history_folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock >= 0)
        flock(lock, LOCK_EX);
    std::memset(history.counts, 0, sizeof history.counts);
    read_history_into_memory(path);
    for (int i = 0; i < run_answers.count; ++i)
        remember_answer(run_answers.questions[i], run_answers.answers[i],
                        std::strlen(run_answers.answers[i]));
    write_history_file(path);
    if (lock >= 0)
        close(lock);
}
