# The line editor for answers typed at a POSIX terminal: the program's own
# (common/line_editor.cpp for the line, its keys and its view, and
# common/posix_line_editor.cpp for the terminal), with the history of
# answers (common/posix_history.cpp).  It needs nothing but the C library:
# termios, the locale's wcwidth() and iconv for a Shift_JIS terminal's
# history.  With NIGHTPLOT_LINE_EDITOR off the tool builds from
# common/posix_no_line_editor.cpp instead, and typed answers get the
# terminal's own line discipline (no arrow keys, no history).  Windows'
# console edits lines itself: nothing is added there.
option(NIGHTPLOT_LINE_EDITOR "Edit typed answers with the tool's own line editor" ON)

set(NIGHTPLOT_LINE_EDITOR_FOUND OFF)
if(WIN32)
  return()
endif()
# The line, its keys and its view (which takes widths from POSIX's
# wcwidth()) are built with either source, for their unit tests.
target_sources(nightplot_core PRIVATE common/line_editor.cpp)
if(NIGHTPLOT_LINE_EDITOR)
  set(NIGHTPLOT_LINE_EDITOR_FOUND ON)
  target_sources(nightplot_core PRIVATE common/posix_history.cpp common/posix_line_editor.cpp)
  message(STATUS "nightplot: typed answers are edited with the line editor")
else()
  target_sources(nightplot_core PRIVATE common/posix_no_line_editor.cpp)
  message(STATUS "nightplot: no line editor: typed answers are not edited")
endif()
