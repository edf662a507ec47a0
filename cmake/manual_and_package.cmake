# The manual (one source, two forms), the install tree and the Debian package.

find_program(QUARRIX_GROFF groff REQUIRED)
set(QUARRIX_MAN_SOURCE ${CMAKE_SOURCE_DIR}/docs/manual/quarrix.man)
set(QUARRIX_MAN_PAGE ${CMAKE_BINARY_DIR}/quarrix.1)
set(QUARRIX_MANUAL_TEXT ${CMAKE_BINARY_DIR}/QUARRIX.TXT)

# The page carries the program's version; the plain text is the page set for an
# 80-column terminal without bold or underline, so both always say the same.
add_custom_command(
  OUTPUT ${QUARRIX_MAN_PAGE} ${QUARRIX_MANUAL_TEXT}
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${QUARRIX_MAN_SOURCE} -DPAGE=${QUARRIX_MAN_PAGE}
          -DTEXT=${QUARRIX_MANUAL_TEXT} -DVERSION=${PROJECT_VERSION} -DGROFF=${QUARRIX_GROFF}
          -P ${CMAKE_SOURCE_DIR}/cmake/make_manual.cmake
  DEPENDS ${QUARRIX_MAN_SOURCE} ${CMAKE_SOURCE_DIR}/cmake/make_manual.cmake
  COMMENT "Making the manual page and QUARRIX.TXT")
add_custom_target(manual ALL DEPENDS ${QUARRIX_MAN_PAGE} ${QUARRIX_MANUAL_TEXT})

include(GNUInstallDirs)
install(TARGETS quarrix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${QUARRIX_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${QUARRIX_MANUAL_TEXT} ${CMAKE_SOURCE_DIR}/README.md
              ${CMAKE_SOURCE_DIR}/packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_BINARY_DIR}/samples/SAMPLE.MAP DESTINATION ${CMAKE_INSTALL_DATADIR}/quarrix)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/bash-completion/quarrix
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

set(CPACK_PACKAGE_NAME quarrix)
set(CPACK_PACKAGE_VENDOR "The QUARRIX developers")
set(CPACK_PACKAGE_CONTACT "The QUARRIX developers <quarrix@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen viewer and editor for Duke3D level files")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "QUARRIX shows the header and every field of every sector, wall and\n"
    "sprite of a Duke3D .MAP file and changes them one value at a time, in\n"
    "decimal or bit by bit, never outside a field's range. It searches and\n"
    "replaces over chosen values, bit patterns, fields and objects with\n"
    "formulas, checks maps for broken links, turns maps into text for version\n"
    "control and back, and saves only when asked.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The runtime libraries (ncursesw, the C++ library) are found from the binary itself.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
include(CPack)

# The help text is tested against the plain-text manual.
if(TARGET test_package)
  add_dependencies(test_package manual)
endif()
