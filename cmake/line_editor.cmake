# The line editor for answers typed at a POSIX terminal: libedit, for its
# editing, its history and its handling of multibyte text, found through
# pkg-config; a static tool links the libraries libedit's own needs, as
# `pkg-config --static` lists them (the terminal database, libbsd).
# Without it the tool builds all the same from common/posix_no_line_editor.cpp,
# and typed answers get the terminal's own line discipline (no arrow keys,
# no history).  Windows' console edits lines itself: nothing is added there.
option(NIGHTPLOT_LINE_EDITOR "Edit typed answers with libedit when it is found" ON)

set(NIGHTPLOT_LINE_EDITOR_FOUND OFF)
if(NIGHTPLOT_LINE_EDITOR AND NOT WIN32)
  find_package(PkgConfig QUIET)
  if(PKG_CONFIG_FOUND)
    pkg_check_modules(NIGHTPLOT_LIBEDIT QUIET IMPORTED_TARGET libedit)
  endif()
  if(NIGHTPLOT_LIBEDIT_FOUND)
    set(NIGHTPLOT_LINE_EDITOR_FOUND ON)
  endif()
endif()

if(WIN32)
  return()
endif()
if(NIGHTPLOT_LINE_EDITOR_FOUND)
  target_sources(nightplot_core PRIVATE common/posix_history.cpp common/posix_line_editor.cpp)
  if(NIGHTPLOT_STATIC_LINK)
    # The imported target names libedit's shared library, which a static
    # link refuses: its compile flags, and the libraries as flags, in the
    # order pkg-config gives them.
    target_include_directories(nightplot_core PRIVATE
      $<TARGET_PROPERTY:PkgConfig::NIGHTPLOT_LIBEDIT,INTERFACE_INCLUDE_DIRECTORIES>)
    target_link_libraries(nightplot_core PUBLIC ${NIGHTPLOT_LIBEDIT_STATIC_LDFLAGS})
    # libedit.pc names libbsd as a plain library, not as a module, so its
    # own static needs (libmd) come from libbsd.pc: any library named there
    # that has a module of its own brings that module's static libraries.
    foreach(needed IN LISTS NIGHTPLOT_LIBEDIT_STATIC_LIBRARIES)
      if(NOT needed STREQUAL "edit")
        pkg_check_modules(NIGHTPLOT_NEEDS_${needed} QUIET lib${needed})
        target_link_libraries(nightplot_core PUBLIC ${NIGHTPLOT_NEEDS_${needed}_STATIC_LDFLAGS})
      endif()
    endforeach()
  else()
    target_link_libraries(nightplot_core PUBLIC PkgConfig::NIGHTPLOT_LIBEDIT)
  endif()
  message(STATUS "nightplot: typed answers are edited with libedit")
else()
  target_sources(nightplot_core PRIVATE common/posix_no_line_editor.cpp)
  message(STATUS "nightplot: no libedit (Debian's libedit-dev): typed answers are not edited")
endif()
