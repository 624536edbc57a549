// The platform layer on POSIX systems built without the line editor:
// typed answers get the terminal's own line discipline (no arrow keys, no
// history), no history file is kept and the terminal is never changed.
// cmake/line_editor.cmake chooses this source when NIGHTPLOT_LINE_EDITOR
// is OFF.
#include "common/platform.h"
#include "common/posix_internal.h"

#include <cstddef>
#include <cstdio>

void save_typed_answers()
{
}

void keep_taken_answer(int)
{
}

void restore_typed_terminal()
{
}

bool line_editor_available(std::FILE*, std::FILE*)
{
    return false;
}

bool edit_typed_line(std::FILE*, std::FILE*, const char*, int, char*, std::size_t, std::size_t&)
{
    return false;
}
