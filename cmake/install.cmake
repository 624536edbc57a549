# What `cmake --install` puts in place, and the `package` target's archive.
#
# Linux: bin/nightplot, its man page, and under share/doc/nightplot the
# READMEs, the licence, the change log, the guides to the tests and the
# benchmark and the examples; packed as a .tar.gz of that tree.
# Windows: one folder holding nightplot.exe, README.txt (a short guide made
# from doc/README.txt.in, in Shift_JIS with CR LF, which both Notepad and
# `type` at code page 932 show right on a Japanese system), LICENSE.txt and
# the examples, all with CR LF; packed as nightplot-VERSION-win64.zip.
include(GNUInstallDirs)

set(nightplot_examples examples/night.txt examples/stars.txt examples/log.txt examples/season.txt)

if(WIN32)
  # glibc's iconv knows code page 932 as CP932.
  find_program(NIGHTPLOT_ICONV iconv)
  if(NOT NIGHTPLOT_ICONV)
    message(FATAL_ERROR "nightplot: the Windows package's README.txt needs iconv (CP932)")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${PROJECT_SOURCE_DIR}/doc/README.txt.in ${PROJECT_SOURCE_DIR}/LICENSE)
  configure_file(doc/README.txt.in ${PROJECT_BINARY_DIR}/README.utf8.txt @ONLY)
  file(READ ${PROJECT_BINARY_DIR}/README.utf8.txt readme)
  string(REPLACE "\n" "\r\n" readme "${readme}")
  file(WRITE ${PROJECT_BINARY_DIR}/README.utf8-crlf.txt "${readme}")
  execute_process(COMMAND ${NIGHTPLOT_ICONV} -f UTF-8 -t CP932
                          ${PROJECT_BINARY_DIR}/README.utf8-crlf.txt
                  OUTPUT_FILE ${PROJECT_BINARY_DIR}/README.txt
                  RESULT_VARIABLE converted)
  if(NOT converted EQUAL 0)
    message(FATAL_ERROR "nightplot: doc/README.txt.in holds text outside code page 932")
  endif()
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
  string(REPLACE "\n" "\r\n" licence "${licence}")
  file(WRITE ${PROJECT_BINARY_DIR}/LICENSE.txt "${licence}")
  install(TARGETS nightplot RUNTIME DESTINATION .)
  install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION .)
  # Every example with CR LF, as Notepad and the other Windows tools write
  # a text file; some are kept with LF in the source.
  set(windows_examples)
  foreach(example ${nightplot_examples})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${example})
    file(READ ${PROJECT_SOURCE_DIR}/${example} text)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    get_filename_component(name ${example} NAME)
    file(WRITE ${PROJECT_BINARY_DIR}/examples/${name} "${text}")
    list(APPEND windows_examples ${PROJECT_BINARY_DIR}/examples/${name})
  endforeach()
  install(FILES ${windows_examples} DESTINATION examples)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME nightplot-${PROJECT_VERSION}-win64)
else()
  install(TARGETS nightplot RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  configure_file(doc/nightplot.1.in ${PROJECT_BINARY_DIR}/nightplot.1 @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/nightplot.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES README.md README.ja.md LICENSE CHANGELOG.md ${nightplot_examples}
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # The guides that the README links to, in the folders its links name.
  install(FILES tests/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR}/tests)
  install(FILES bench/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR}/bench)
  set(CPACK_GENERATOR TGZ)
endif()

set(CPACK_PACKAGE_VENDOR "nightplot")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "One character-cell plot per night of time-stamped measurements")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
