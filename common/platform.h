// What differs between the platforms the tool runs on, and nothing else.
// Each platform has a source file per job, in this header's order, chosen
// by the build: posix_process.cpp, posix_files.cpp, posix_replacement.cpp,
// posix_terminal.cpp, and posix_history.cpp with posix_line_editor.cpp (or
// posix_no_line_editor.cpp without the line editor); windows_process.cpp,
// windows_files.cpp, windows_replacement.cpp and windows_console.cpp.
// What a platform's sources share among themselves is in posix_internal.h
// and windows_internal.h.
//
// Files are always opened in binary mode: the program applies the text
// rules of its data and plot files itself, so they behave the same
// everywhere.  The console keeps the platform's own text mode and line break.
//
// On a Windows console, text goes out and comes in as UTF-16, held inside
// the program as UTF-8, so that it reads right whatever the code page;
// pipes and files keep their bytes as they are.
//
// A file name is either in UTF-8 (from the command line, which Windows hands
// over in UTF-16) or in the system's own encoding (typed at a prompt, taken
// as the bytes they are).  On POSIX systems both are bytes.
#pragma once

#include <cstddef>
#include <cstdio>

#include "common/text_encoding.h"

enum class NameEncoding { system, utf8 };

// The process.

// Prepares the process for a run, before anything else: on POSIX systems a
// standard stream that was closed at start-up gets /dev/null, so that no
// file of the run takes its descriptor; a closed pipe or a file size limit
// makes a write fail instead of killing the process (SIGPIPE and SIGXFSZ
// ignored); and every signal that would end the process and was not ignored
// at the start (on Windows the console's Ctrl-C, Ctrl-Break and close
// events) first removes the plot file's temporary file, then ends the
// process as it would have.
void set_up_process();

// The system's error code of the last call that failed (errno, or Windows'
// last error), and its text in the system's words, without a line break.
int last_system_error();
const char* system_error_text(int error);

// The command line.

// The command line's arguments in UTF-8: on Windows read again from the
// UTF-16 command line, elsewhere `argv` itself.  Sets `argc` to their count.
char** command_line_arguments(int& argc, char** argv);

// Files: opening them, what they are, which file they are.

// `name` opened for reading in binary mode; null, with the system's error,
// when it fails or names a directory.
std::FILE* open_for_reading(const char* name, NameEncoding encoding);

// Switches an open stream (standard input, for data read from it) to
// binary mode.
void use_binary_mode(std::FILE* stream);

// True when the opened stream is a regular file and the file at `path` is
// that same file, however each was named (another spelling of the path, a
// hard or a symbolic link): same device and inode, or on Windows the same
// volume and file index.  False when `path` does not exist, and for pipes,
// terminals and devices.
bool stream_is_file_at(std::FILE* stream, const char* path, NameEncoding encoding);

// The size of write the file system under `stream` favours (st_blksize on
// POSIX systems), or 64 KiB when it cannot tell.
std::size_t favoured_write_size(std::FILE* stream);

// Replacing the plot file.
//
// The new plots are complete before the earlier file is touched: while the
// run draws they go to a file no one else sees, and they reach the plot
// file in one short last step, with the ending signals held back, in the
// way that changes nothing else about it:
//
//   rename  the new file is renamed over the name when that keeps all the
//           earlier file had: there is no file yet, or it is a regular file
//           with one link, no symbolic link and no mount point, its owner
//           and group ones this process can give the new file (root, or
//           the user's own file in one of the user's groups, which also
//           allows the rename in a sticky folder), it has no ACL or other
//           extended attribute, and the folder lets a name be renamed and
//           removed (not append-only).  On POSIX systems the new file is an
//           unnamed one in the folder (O_TMPFILE), or "nightplot-XXXXXX.tmp"
//           where the file system has none; it takes the earlier file's
//           owner, group and mode after its last write (so that the set-ID
//           bits stay), without an ACL the folder gave it, and is named only
//           for the rename.  On Windows a "nightplot-PROCESS-TICKS.tmp"
//           beside it, marked to be deleted when it closes until the
//           commit, and ReplaceFileW(), which keeps the earlier file's
//           attributes, ACL and short name.
//   copy    otherwise the earlier file itself is opened for writing through
//           the name given, as a shell's redirection opens it, so that the
//           system makes every check it makes there (a symbolic link is
//           followed by the system, never resolved here).  On POSIX systems
//           the plots are kept in memory (memfd_create) and, at the commit,
//           written over the earlier file under an exclusive lock (two runs
//           follow each other), after the room for them has been reserved
//           (so that a full disk or a size limit fails before a byte of the
//           earlier plots changes), then the file is cut to their length.
//           Only a SIGKILL or a power cut in that step, or a failed write
//           once the room is reserved, can leave it torn; a failed write
//           leaves the complete plots in a "nightplot-XXXXXX.tmp" beside it
//           where one can be made.  This is also the way for a folder that
//           takes no new file.  On Windows the plots are copied in the
//           same way (locked, reserved, cut; a closing console waits for
//           the copy) from a temporary file beside it, or, in a folder that
//           takes no new file, from one in the user's temporary folder that
//           the system deletes when it closes; and also when another
//           program holds the file but shares writing it.
//   direct  for devices, FIFOs and consoles, and a name that is no file
//           yet in a folder that takes no new file, the plots are written
//           straight into the file.
//
// A file that refuses writing (read-only, on a read-only file system,
// immutable, held by a program that shares no writing) is refused whatever
// the way.  Names are taken relative to the folder's descriptor, so that no
// path longer than the name given is ever made.  A signal that ends the run
// (see set_up_process()) removes a named temporary file; only a SIGKILL or
// a power cut can leave one behind.

enum class ReplaceWay { rename, copy, direct };

// Where a replacement failed, for its message.
enum class ReplaceStep {
    none,
    open,    // the file or its temporary file could not be opened
    write,   // the new plots could not be completed, or had no room
    rename,  // the complete temporary file could not be renamed over the file
    copy,    // the complete plots could not be written over the file
};

constexpr std::size_t temporary_name_size = 32;

struct Replacement {
    std::FILE* stream = nullptr;  // the plots go here: the temporary file or the file
    ReplaceWay way = ReplaceWay::direct;
    const char* name = nullptr;  // the plot file, as given
    NameEncoding encoding = NameEncoding::system;
    std::size_t folder_length = 0;  // the bytes of `name` before its last part
    // The temporary file's name in that folder, or "": after a failed copy
    // the file that holds the complete plots, after a failed rename the one
    // that was not renamed.
    char temporary[temporary_name_size]{};
    bool temporary_named = false;    // POSIX: that name is on disk
    bool temporary_left = false;     // a temporary file could not be removed
    long long folder = -1;           // POSIX: the folder's descriptor, or -1
    long long earlier = -1;          // the earlier file opened to be written over, or -1
    bool earlier_had_plots = false;  // the earlier file was not empty
    // POSIX: the owner, group and mode of the earlier file that the new
    // file is renamed over, for it to take; -1 without one.
    long long earlier_user = -1, earlier_group = -1;
    unsigned earlier_mode = 0;
    bool cut_at_commit = false;  // direct: the file is cut where the plots end
    bool made_target = false;    // POSIX: the file a dangling link leads to was made by this run
    ReplaceStep failed = ReplaceStep::none;  // the step that failed, and the system's error
    int error = 0;
};

// Fills `replacement` for new plots in the plot file `name`, as the rule
// above says; the record stays where it is until it is committed or
// discarded (a signal handler knows it by its place).  Its stream is null
// when the file cannot be written, with `failed` and `error` set.
// commit_replacement() puts the complete plots in place and is false, with
// `failed` and `error`, when a step fails; discard_replacement() gives up
// and removes the temporary file.  Either closes everything the record holds.
void open_replacement(Replacement& replacement, const char* name, NameEncoding encoding);
bool commit_replacement(Replacement& replacement);
void discard_replacement(Replacement& replacement);

// True when `error` says that the disk, or the user's share of it, is full.
bool error_means_no_room(int error);

// Which streams are consoles: the standard streams and the typed
// dialogue's terminal (typed_dialogue_stream()); any other stream is a file.

// True when `console` is a terminal that shows UTF-8 text: on POSIX systems a
// terminal whose locale codeset is anything but Shift_JIS (a terminal in the
// C or POSIX locale shows UTF-8 today), on Windows any console (written in
// UTF-16 from UTF-8).  Pipes and files are never UTF-8 here: they receive the
// Japanese prompt in Shift_JIS.
bool console_uses_utf8(std::FILE* console);

// True when `console` is a terminal whose locale codeset is Shift_JIS (on
// POSIX systems; never on Windows, whose consoles take UTF-16).
bool console_uses_shift_jis(std::FILE* console);

// True when the answers on `input` are typed by a person: it is a Windows
// console or a terminal.
bool answers_are_typed(std::FILE* input);

// True when `a` and `b` are both the one terminal (on POSIX systems the
// same terminal device, however each was opened) or both consoles (on
// Windows, where a process has one console).
bool same_terminal(std::FILE* a, std::FILE* b);

// Writing to a stream.

// `text` in `encoding` as `stream` takes it: on Windows a name or message in
// UTF-8 converted to the ANSI code page for a pipe or a file (what the code
// page cannot hold as best it can), and one in the ANSI code page to UTF-8
// for a console, so that all of a stream's text is in one encoding;
// elsewhere `text` itself.  The result lasts until the next call.
const char* text_for_stream(const char* text, NameEncoding encoding, std::FILE* stream);

// `text`, whole characters in `from` (words quoted from a data file), in
// the encoding `stream` shows: for a terminal its locale's (UTF-8 or
// Shift_JIS) and for a Windows console UTF-8 (written in UTF-16); for a pipe
// or a file on Windows the ANSI code page (what it cannot hold as best it
// can), elsewhere `text` itself.  Shift_JIS is taken in its Windows form,
// CP932, whose 0x5C and 0x7E are the ASCII backslash and tilde.  On a
// terminal a character its encoding has no form for keeps its bytes, and a
// text of more than 4096 bytes stays as it is.  The result lasts until the
// next call.
const char* text_in_encoding_for_stream(const char* text, TextEncoding from, std::FILE* stream);

// Writes `count` bytes to `stream`: on a Windows console as UTF-16 text (the
// bytes taken as UTF-8, each line feed as a line break; a character split
// between two writes is completed by the next write to that stream),
// elsewhere as they are.  False when the write fails.
bool write_stream(std::FILE* stream, const char* bytes, std::size_t count);

// Reading the answers.

// The next byte of the answers on `input`, or EOF: from a Windows console
// the typed text in UTF-8, ended by a Ctrl-Z; elsewhere getc().
int read_answer_byte(std::FILE* input);

// How a file name typed as an answer on `input` is encoded: UTF-8 from a
// Windows console, the system's own encoding otherwise.
NameEncoding answer_name_encoding(std::FILE* input);

// The typed dialogue: answers typed by a person at a terminal or a console.

// Where that person sees the dialogue: `console` when it is their terminal
// or console; else the terminal itself (POSIX systems: standard error when
// it is a terminal, else /dev/tty; Windows: CONOUT$), or `console` when
// there is none.
std::FILE* typed_dialogue_stream(std::FILE* console);

// The four questions, as the line editor keeps their answers apart.
constexpr int typed_question_count = 4;

// True when a line typed at `input`, shown on `shown`, can be read with
// the line editor: on POSIX systems built with it, at a terminal.  Windows'
// console edits and recalls lines itself, as a terminal without the editor
// does not.
bool line_editor_available(std::FILE* input, std::FILE* shown);

// Reads one line with the line editor after writing `prompt` on `shown`,
// on one row scrolled sideways when it is wider than the window (redrawn
// when the window is resized): Left, Right, Home, End, Backspace and
// Delete edit it a whole character at a time, in UTF-8 or at a Shift_JIS
// terminal, Ctrl-U clears it, Ctrl-V puts the next byte in as it is, Tab
// puts in a tab, and Up and Down recall the taken answers
// to `question` (0 to typed_question_count - 1), from this run and, through
// the history file, from earlier ones.  Keeps the first size - 1 bytes in
// `line`, NUL-terminated and without CR bytes, and the full length in
// `length`.  False when the answers end (Ctrl-D).
bool edit_typed_line(std::FILE* input, std::FILE* shown, const char* prompt, int question,
                     char* line, std::size_t size, std::size_t& length);

// The latest line read with the line editor for `question` was taken as
// its answer: the history keeps it, without the blanks around it (ASCII
// and full-width ones), in UTF-8 (converted from a Shift_JIS terminal's
// code page 932).  Lines that were not taken are not recalled.  Nothing
// without the line editor.
void keep_taken_answer(int question);

// Writes the history file once a run's typed answers were all taken: at
// most 100 answers a question, in nightplot/history under $XDG_STATE_HOME
// (by default ~/.local/state), or in the file NIGHTPLOT_HISTORY names (or
// the one its link leads to).  An empty NIGHTPLOT_HISTORY, or a folder that
// cannot be written, keeps no file, without a message.  The file is used
// only in a folder the user owns and no one else can write; one that is no
// regular file, or read-only, stays as it is; its last 64 KiB are read; the
// answers of another run that wrote it meanwhile are kept, under a lock.
// Nothing without the line editor.
void save_typed_answers();

// True when the cursor of the console `shown` is known to stand at the
// start of a line (Windows asks its console; a terminal cannot tell).
bool cursor_at_line_start(std::FILE* shown);

// True when typed names follow the shell's quoting, as a POSIX terminal
// pastes a dropped file: '...', backslash escapes and ~/ for the home
// folder.  False on Windows, where a backslash separates folders and only
// double quotes count.
bool names_follow_shell_quoting();

// The home folder, for a typed ~/, or null.
const char* home_folder();

// The current folder in the encoding of typed names, or null; and whether
// `name` is taken relative to it.
const char* current_folder();
bool name_is_relative(const char* name);

// The console window.

// True when the run has its console window to itself, as after a
// double-click in Windows' Explorer, and both `input` and `console` are
// that console: the window closes as soon as the run ends.  Never on POSIX
// systems, under a shell or with redirection.
bool console_window_is_own(std::FILE* input, std::FILE* console);

// Waits for an Enter typed from now on on the console `input`: whatever was
// typed or pasted before is discarded first, and an earlier end of the
// answers (a Ctrl-Z) does not count.  Returns when the console itself ends.
void wait_for_fresh_enter(std::FILE* input);
