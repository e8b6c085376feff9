# Writes the values of this build into a header: the source revision and
# the date and time of the build ("Jan  2 2025 00:09:56", the form of the
# compiler's __DATE__ " " __TIME__). Runs at every build, so the time is the
# build's own and not that of the last change to one source file.
execute_process(
  COMMAND git rev-parse HEAD
  WORKING_DIRECTORY ${SOURCE_DIR}
  OUTPUT_VARIABLE revision
  OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE result
  ERROR_QUIET)
if(NOT result EQUAL 0 OR NOT revision MATCHES "^[0-9a-f]+$")
  set(revision "0000000000000000000000000000000000000000")
endif()
# The day is padded with a blank, as __DATE__ pads it.
string(TIMESTAMP month "%b")
string(TIMESTAMP day "%d")
string(TIMESTAMP year_and_time "%Y %H:%M:%S")
string(REGEX REPLACE "^0" " " day "${day}")
set(timestamp "${month} ${day} ${year_and_time}")
set(content "#pragma once\n#define BRANSOMELLE_SOURCE_REVISION \"${revision}\"\n#define BRANSOMELLE_BUILD_TIMESTAMP \"${timestamp}\"\n")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT "${old}" STREQUAL "${content}")
  file(WRITE ${OUTPUT} "${content}")
endif()
