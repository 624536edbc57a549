// What differs between the platforms the tool runs on, and nothing else.
//
// Files are always opened in binary mode ("rb", "wb"): the program applies
// the text rules of its data and plot files itself, so they behave the same
// everywhere.  The console keeps the platform's own text mode and line break.
#pragma once

#include <cstdio>

// True when `console` is a terminal that shows UTF-8 text: on POSIX systems a
// terminal whose locale codeset is UTF-8, on Windows a console whose output
// code page is 65001.  Pipes and files are never UTF-8 here: they receive the
// Japanese prompt in Shift_JIS.
bool console_uses_utf8(std::FILE* console);

// True when the opened stream is a directory rather than a file (POSIX lets
// fopen() open a directory for reading; Windows refuses it).
bool stream_is_directory(std::FILE* stream);

// True when the opened stream and the file at `path` are one and the same
// file, however each was named (another spelling of the path, a hard or a
// symbolic link): same device and inode, or on Windows the same volume and
// file index.  False when `path` does not exist.
bool stream_is_file_at(std::FILE* stream, const char* path);
