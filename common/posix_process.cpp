// The platform layer on POSIX systems: the process.  Standard streams that
// exist, SIGPIPE and SIGXFSZ ignored, and every ending signal first
// removing the plot file's temporary file; the system's errors in the
// user's words; the command line as it is.  The other jobs have sources of
// their own: posix_files.cpp, posix_replacement.cpp, posix_terminal.cpp,
// and posix_history.cpp with posix_line_editor.cpp (or
// posix_no_line_editor.cpp, as the build chooses).
#include "common/platform.h"
#include "common/posix_internal.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <locale.h>
#include <unistd.h>

// The process: standard streams that exist, signals that leave no
// temporary file behind and the terminal as it was.

// The replacement whose temporary file exists, for the signal handler to
// remove.
Replacement* volatile pending_replacement = nullptr;

// Every signal whose default action ends the process, but those that a
// fault of the program itself raises (SIGSEGV, SIGBUS, SIGILL, SIGFPE,
// SIGABRT, SIGTRAP, SIGSYS), after which no more of its code should run;
// SIGPIPE and SIGXFSZ are ignored instead.  The real-time signals are added
// by set_up_process().
static const int ending_signals[] = {
    SIGHUP,    SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};

static sigset_t handled_signals;  // those of them that remove the temporary file

static void remove_temporary_and_end(int signal_number)
{
    restore_typed_terminal();
    Replacement* replacement = pending_replacement;
    if (replacement != nullptr && replacement->temporary_named)
        unlinkat(static_cast<int>(replacement->folder), replacement->temporary, 0);
    // Ended as the signal would have ended it: the signal is blocked while
    // its handler runs, and delivered again, by default, as it returns.
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

// A signal the run was started to ignore (nohup, a background job) stays
// ignored: its handler is set back at once, while every signal is held
// back.  One call a signal otherwise, as there are some fifty.
static void handle_ending_signal(int signal_number, const struct sigaction& ending)
{
    struct sigaction started;
    if (sigaction(signal_number, &ending, &started) != 0)
        return;
    if (started.sa_handler == SIG_IGN)
        sigaction(signal_number, &started, nullptr);
    else
        sigaddset(&handled_signals, signal_number);
}

void set_up_process()
{
    for (int descriptor = 0; descriptor <= 2; ++descriptor)
        if (fcntl(descriptor, F_GETFD) == -1 && errno == EBADF)
            open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);  // takes `descriptor`
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    sigemptyset(&handled_signals);
    struct sigaction ending = {};
    ending.sa_handler = remove_temporary_and_end;
    sigemptyset(&ending.sa_mask);
    for (int signal_number : ending_signals)
        sigaddset(&ending.sa_mask, signal_number);  // one handler at a time
    sigset_t all, before;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before);
    for (int signal_number : ending_signals)
        handle_ending_signal(signal_number, ending);
#ifdef SIGRTMIN
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number)
        handle_ending_signal(signal_number, ending);
#endif
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

// The handled signals only: a signal the run ignores stays ignored.
void hold_signals(sigset_t& before)
{
    sigprocmask(SIG_BLOCK, &handled_signals, &before);
}

void release_signals(const sigset_t& before)
{
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

int last_system_error()
{
    return errno;
}

// In the language of the user's LC_MESSAGES and the codeset of their
// LC_CTYPE, which the terminal shows; the program itself stays in the "C"
// locale, so that no number is formatted differently.
const char* system_error_text(int error)
{
    static locale_t user_locale = newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, "", nullptr);
    return user_locale != nullptr ? strerror_l(error, user_locale) : std::strerror(error);
}

// The command line: already bytes, taken as they are.

char** command_line_arguments(int&, char** argv)
{
    return argv;
}
