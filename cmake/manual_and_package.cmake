# The manual (one source, two forms), the install tree and the Debian package.

find_program(QUARRIX_GROFF groff REQUIRED)
set(QUARRIX_MAN_SOURCE ${CMAKE_SOURCE_DIR}/docs/manual/quarrix.man)
set(QUARRIX_MAN_PAGE ${CMAKE_BINARY_DIR}/quarrix.6)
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

# Where a Debian system keeps a game's things (its policy on games): the program in
# games/, its manual in section 6, its data in share/games/quarrix/. A packager sets
# QUARRIX_MAINTAINER ("Name <address>") to be the package's maintainer.
include(GNUInstallDirs)
set(QUARRIX_MAINTAINER "The QUARRIX developers <quarrix@example.org>"
    CACHE STRING "The Debian package's maintainer: Name <user@host.domain>")
if(NOT QUARRIX_MAINTAINER MATCHES "^[^<>@,\"]*[^<>@,\" ] <[^<>@, ]+@[^<>@, .]+(\\.[^<>@, .]+)+>$")
  message(FATAL_ERROR "QUARRIX_MAINTAINER must read \"Name <user@host.domain>\", "
                      "not \"${QUARRIX_MAINTAINER}\"")
endif()
# The newest entry of the changelog is the version being built: a new version needs its
# entry first.
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/changelog changelog_top LIMIT_COUNT 1)
string(REPLACE "." "\\." version_pattern "${PROJECT_VERSION}")
if(NOT changelog_top MATCHES "^quarrix \\(${version_pattern}\\) ")
  message(FATAL_ERROR "packaging/changelog begins \"${changelog_top}\": "
                      "the version being built, ${PROJECT_VERSION}, needs an entry at its top")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog)

# gzip -9n: the smallest file, and no name or time in it, so that every build of the
# package holds the same bytes.
find_program(QUARRIX_GZIP gzip REQUIRED)
set(QUARRIX_PACKAGE_DIR ${CMAKE_BINARY_DIR}/package)
function(quarrix_gzip source name)
  add_custom_command(
    OUTPUT ${QUARRIX_PACKAGE_DIR}/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QUARRIX_PACKAGE_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${QUARRIX_PACKAGE_DIR}/${name}
    COMMAND ${QUARRIX_GZIP} -9nf ${QUARRIX_PACKAGE_DIR}/${name}
    DEPENDS ${source}
    VERBATIM)
endfunction()
get_filename_component(man_name ${QUARRIX_MAN_PAGE} NAME)
quarrix_gzip(${QUARRIX_MAN_PAGE} ${man_name})
quarrix_gzip(${CMAKE_SOURCE_DIR}/packaging/changelog changelog)
add_custom_target(compressed_docs ALL
  DEPENDS ${QUARRIX_PACKAGE_DIR}/${man_name}.gz ${QUARRIX_PACKAGE_DIR}/changelog.gz)

install(TARGETS quarrix RUNTIME DESTINATION games)
# Stripped as Debian strips: without the compiler's notes.
if(CMAKE_STRIP)
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/games/quarrix\" COMMAND_ERROR_IS_FATAL ANY)
  endif()")
endif()
install(FILES ${QUARRIX_PACKAGE_DIR}/${man_name}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${QUARRIX_MANUAL_TEXT} ${CMAKE_SOURCE_DIR}/README.md
              ${CMAKE_SOURCE_DIR}/packaging/copyright ${QUARRIX_PACKAGE_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_BINARY_DIR}/samples/SAMPLE.MAP
        DESTINATION ${CMAKE_INSTALL_DATADIR}/games/quarrix)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/bash-completion/quarrix
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

set(CPACK_PACKAGE_NAME quarrix)
set(CPACK_PACKAGE_VENDOR "The QUARRIX developers")
set(CPACK_PACKAGE_CONTACT "${QUARRIX_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen viewer and editor for Duke3D level files")
# Paragraphs of plain lines; CPack indents them and marks the blank lines as Debian's
# control format wants.
set(CPACK_PACKAGE_DESCRIPTION_FILE ${CMAKE_SOURCE_DIR}/packaging/description)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The runtime libraries (ncursesw, the C library; the C++ library is linked in) are found
# from the binary itself.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
include(CPack)

# The help text is tested against the plain-text manual.
if(TARGET test_package)
  add_dependencies(test_package manual compressed_docs)
endif()
