# cmake -P script: the manual page from its source, then the plain-text manual from
# the page. Fails when groff warns, so a page that lints badly never gets installed.
cmake_minimum_required(VERSION 3.20)
file(READ ${SOURCE} page)
string(REPLACE "@VERSION@" "${VERSION}" page "${page}")
file(WRITE ${PAGE} "${page}")
execute_process(
  COMMAND ${GROFF} -man -ww -z ${PAGE}
  RESULT_VARIABLE lint_status ERROR_VARIABLE lint_errors)
if(NOT lint_status EQUAL 0 OR NOT lint_errors STREQUAL "")
  message(FATAL_ERROR "the manual page has warnings:\n${lint_errors}")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env GROFF_NO_SGR=1 ${GROFF} -man -Tascii -P-c -P-b -P-u -P-o -rLL=78n -rcR=1 ${PAGE}
  OUTPUT_VARIABLE text RESULT_VARIABLE text_status ERROR_VARIABLE text_errors)
if(NOT text_status EQUAL 0 OR NOT text_errors STREQUAL "")
  message(FATAL_ERROR "the plain-text manual could not be made:\n${text_errors}")
endif()
file(WRITE ${TEXT} "${text}")
