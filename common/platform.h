// What differs between the platforms the tool runs on, and nothing else.
// Each platform has one source file that follows this header's order:
// platform_posix.cpp and platform_windows.cpp, chosen by the build.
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

enum class NameEncoding { system, utf8 };

// The process.

// Prepares the process for a run, before anything else: on POSIX systems a
// standard stream that was closed at start-up gets /dev/null, so that no
// file of the run takes its descriptor; a closed pipe or a file size limit
// makes a write fail instead of killing the process (SIGPIPE and SIGXFSZ
// ignored); and an interrupt, a hang-up or a termination (on Windows the
// console's Ctrl-C, Ctrl-Break and close events) first removes the plot
// file's temporary file, then ends the process as it would have.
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

// Replacing a file whole: one at a time.
//
// open_replacement() opens `name` for writing, in binary mode.  A regular
// file (new, or existing with a single link; a symbolic link stands for the
// file it points to) is written under a temporary name in its own folder,
// "nightplot-XXXXXX.tmp", that keeps an existing file's permission bits;
// the file itself is untouched until commit_replacement() flushes the
// temporary file to disk, closes it and renames it over the file.  Anything
// else (a device, a FIFO, the console, a file with several hard links) is
// opened and written in place.  Null, with the system's error, when the
// file could not be written: its folder takes no new file, or an existing
// file refuses writing.  commit_replacement() is false, with the system's
// error, when a step fails; discard_replacement() closes the stream and
// removes the temporary file.  Either closes the stream.
std::FILE* open_replacement(const char* name, NameEncoding encoding);
bool commit_replacement(std::FILE* stream);
void discard_replacement(std::FILE* stream);

// Which standard streams are consoles.  Only standard input, output and
// error are ever consoles here; any other stream is a file.

// True when `console` is a terminal that shows UTF-8 text: on POSIX systems a
// terminal whose locale codeset is anything but Shift_JIS (a terminal in the
// C or POSIX locale shows UTF-8 today), on Windows any console (written in
// UTF-16 from UTF-8).  Pipes and files are never UTF-8 here: they receive the
// Japanese prompt in Shift_JIS.
bool console_uses_utf8(std::FILE* console);

// True when the answers on `input` are typed by a person: it is a Windows
// console or a terminal.
bool answers_are_typed(std::FILE* input);

// Writing to a stream.

// `text` in `encoding` as `stream` takes it: on Windows a name or message in
// UTF-8 converted to the ANSI code page for a pipe or a file (what the code
// page cannot hold as best it can), and one in the ANSI code page to UTF-8
// for a console, so that all of a stream's text is in one encoding;
// elsewhere `text` itself.  The result lasts until the next call.
const char* text_for_stream(const char* text, NameEncoding encoding, std::FILE* stream);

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

// True when the end of typed answers leaves the cursor at the start of a
// line: a Windows console ends them with Ctrl-Z and Enter, a terminal with
// Ctrl-D alone, after which a message needs a line of its own.
bool typed_end_ends_the_line();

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
