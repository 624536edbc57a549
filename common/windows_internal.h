// What the Windows sources of the platform layer share, and nothing the
// rest of the program sees: the replacement the console's event handler
// cleans up after and waits for, and the files' wide names and handles.
#pragma once

#include "common/platform.h"

#include <windows.h>

#include <cstdio>

// The longest path the wide Windows calls take, in UTF-16 units.
constexpr int longest_path = 32768;

// The process (windows_process.cpp), and the replacement that sets them
// (windows_replacement.cpp).

// The replacement whose temporary file exists, and that file's path, for
// the console's event handler to remove; null while there is none.
extern Replacement* volatile pending_replacement;
extern wchar_t temporary_path[longest_path];

// Nonzero while the plots are written over the earlier file: an event that
// ends the run waits for that last step, so that it leaves the new plots
// rather than a torn file.
extern volatile LONG last_step_running;

// The error of a folder named as a file to read, which Windows reports as
// a denied access: a code of the program's own (bit 29 marks one), whose
// text system_error_text() gives in the user's language as the system's
// are, "Is a folder".
constexpr DWORD folder_error = 0x20000000 | 1;

// Files (windows_files.cpp).

// `name` in UTF-16 for the wide Windows calls: from UTF-8, or from the ANSI
// code page for names typed at a prompt.  False for a name that is not
// valid in its encoding or too long for a path.
bool wide_name(const char* name, NameEncoding encoding, wchar_t* wide, int size);

// fopen() of `name`, or _wfopen() of its UTF-16 form.
std::FILE* open_named(const char* name, NameEncoding encoding, const char* mode,
                      const wchar_t* wide_mode);

// True when `handle` is a file on disk, not a folder; `information` is its.
bool is_regular_file(HANDLE handle, BY_HANDLE_FILE_INFORMATION& information);

// A C stream on `handle`, which it then owns; null, and the handle closed,
// when there is no memory for it.
std::FILE* stream_on(HANDLE handle);
