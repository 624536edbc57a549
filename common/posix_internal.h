// What the POSIX sources of the platform layer share, and nothing the rest
// of the program sees: the replacement a signal handler cleans up after,
// the signals held back meanwhile, the system calls of the replacement (a
// table a test can point at failing stand-ins), the terminal check, and
// the history of typed answers that the line editor recalls.
#pragma once

#include "common/platform.h"

#include <csignal>
#include <cstddef>
#include <cstdio>

#include <sys/types.h>

// The process (posix_process.cpp).

// The replacement whose named temporary file exists, for the signal
// handler to remove; null while there is none.
extern Replacement* volatile pending_replacement;

// The ending signals held back while a temporary file is made, named or
// renamed, so that the handler never sees it half known; then the mask as
// it was before.
void hold_signals(sigset_t& before);
void release_signals(const sigset_t& before);

// The terminal (posix_terminal.cpp).

// True when `stream` is a terminal.
bool is_standard_terminal(std::FILE* stream);

// The line editor (posix_line_editor.cpp, or posix_no_line_editor.cpp).

// Puts back the settings of the terminal while the line editor has it in
// raw mode, else does nothing; safe in a signal handler, which calls it
// before the signal ends the run.
void restore_typed_terminal();

// The system calls that replace the plot file (posix_replacement.cpp),
// filled with the system's own.  A unit test points one at a stand-in that
// fails, to see each step's failure leave what platform.h promises; the
// program itself never changes them.
struct ReplacementCalls {
    int (*open_at)(int folder, const char* name, int flags, mode_t mode);
    int (*make_memory_file)(const char* name, unsigned flags);
    int (*fdatasync)(int descriptor);
    int (*close)(int descriptor);
    int (*close_stream)(std::FILE* stream);
    int (*ftruncate)(int descriptor, off_t length);
    int (*renameat)(int from_folder, const char* from, int to_folder, const char* to);
    int (*linkat)(int from_folder, const char* from, int to_folder, const char* to, int flags);
    int (*unlinkat)(int folder, const char* name, int flags);
    int (*fchmod)(int descriptor, mode_t mode);
    int (*fchown)(int descriptor, uid_t user, gid_t group);
    ssize_t (*pwrite)(int descriptor, const void* bytes, std::size_t count, off_t offset);
    int (*fallocate)(int descriptor, int mode, off_t offset, off_t length);
};
extern ReplacementCalls replacement_calls;

// The history of typed answers (posix_history.cpp), which only a build
// with the line editor has.

// Reads the history file into memory the first time it is called, and
// marks the run as one whose answers the history file is to keep.
void start_answer_history();

// The answers kept for `question` (0 to typed_question_count - 1), oldest
// first: those of earlier runs, then this run's.
int history_answer_count(int question);
const char* history_answer(int question, int index);

// Keeps an answer of `length` bytes (UTF-8, NUL-terminated) taken for
// `question`, for recall and the history file; one too long is not kept.
void keep_typed_answer(int question, const char* answer, std::size_t length);
