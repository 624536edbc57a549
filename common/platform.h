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

// The command line.

// The command line's arguments in UTF-8: on Windows read again from the
// UTF-16 command line, elsewhere `argv` itself.  Sets `argc` to their count.
char** command_line_arguments(int& argc, char** argv);

// Files: opening them, what they are, which file they are.

// fopen() of `name` in binary mode, for reading or for writing (replacing
// the file); null when it fails.
std::FILE* open_file(const char* name, NameEncoding encoding, bool for_writing);

// Switches an open stream (standard input, for data read from it) to
// binary mode.
void use_binary_mode(std::FILE* stream);

// True when the opened stream is a directory rather than a file (POSIX lets
// fopen() open a directory for reading; Windows refuses it).
bool stream_is_directory(std::FILE* stream);

// True when the opened stream and the file at `path` are one and the same
// file, however each was named (another spelling of the path, a hard or a
// symbolic link): same device and inode, or on Windows the same volume and
// file index.  False when `path` does not exist.
bool stream_is_file_at(std::FILE* stream, const char* path, NameEncoding encoding);

// The size of write the file system under `stream` favours (st_blksize on
// POSIX systems), or 64 KiB when it cannot tell.
std::size_t favoured_write_size(std::FILE* stream);

// Which standard streams are consoles.  Only standard input, output and
// error are ever consoles here; any other stream is a file.

// True when `console` is a terminal that shows UTF-8 text: on POSIX systems a
// terminal whose locale codeset is UTF-8, on Windows any console (written in
// UTF-16 from UTF-8).  Pipes and files are never UTF-8 here: they receive the
// Japanese prompt in Shift_JIS.
bool console_uses_utf8(std::FILE* console);

// Writing to a stream.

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

// The console window.

// True when the run has its console window to itself, as after a
// double-click in Windows' Explorer, and both `input` and `console` are
// that console: the window closes as soon as the run ends.  Never on POSIX
// systems, under a shell or with redirection.
bool console_window_is_own(std::FILE* input, std::FILE* console);

// Waits for an Enter typed from now on (the rest of a line typed before
// does not count) or the end of the input on the console `input`.
void wait_for_fresh_enter(std::FILE* input);
