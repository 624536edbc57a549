# What `cmake --install` puts in place, and the `package` target's archive.
#
# Linux: bin/nightplot, its man page, the README and the example under
# share/doc/nightplot; packed as a .tar.gz of that tree.
# Windows: one folder holding nightplot.exe, README.txt (CR LF and a UTF-8
# byte order mark, so that Notepad shows it right on any code page) and
# examples/night.txt; packed as nightplot-VERSION-win64.zip.
include(GNUInstallDirs)

if(WIN32)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/README.md)
  file(READ ${PROJECT_SOURCE_DIR}/README.md readme)
  string(REPLACE "\n" "\r\n" readme "${readme}")
  string(ASCII 239 187 191 byte_order_mark)
  file(WRITE ${PROJECT_BINARY_DIR}/README.txt "${byte_order_mark}${readme}")
  install(TARGETS nightplot RUNTIME DESTINATION .)
  install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION .)
  install(FILES examples/night.txt DESTINATION examples)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME nightplot-${PROJECT_VERSION}-win64)
else()
  install(TARGETS nightplot RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  configure_file(doc/nightplot.1.in ${PROJECT_BINARY_DIR}/nightplot.1 @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/nightplot.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES README.md examples/night.txt DESTINATION ${CMAKE_INSTALL_DOCDIR})
  set(CPACK_GENERATOR TGZ)
endif()

set(CPACK_PACKAGE_VENDOR "nightplot")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "One character-cell plot per night of time-stamped measurements")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
