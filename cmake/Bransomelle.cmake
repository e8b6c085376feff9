# Helpers shared by the project's CMake files.

# A plug-in module: plugins/<name>.so beside the executable.
function(bransomelle_add_plugin name)
  add_library(${name} MODULE ${ARGN})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${BRANSOMELLE_PLUGIN_DIR})
  target_link_libraries(${name} PRIVATE pluginhost_api)
  target_link_options(${name} PRIVATE -Wl,--no-undefined)
  set_property(GLOBAL APPEND PROPERTY BRANSOMELLE_PLUGINS ${name})
  # clang keeps the sanitizer runtime in the executable, so an instrumented
  # module cannot link on its own; the fuzz targets link its objects instead.
  if(BRANSOMELLE_FUZZ)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
endfunction()

# A GoogleTest executable registered with CTest. Every test runs headless
# (Qt's offscreen platform) with the sanitizer options of the Debug build; the
# environment is compiled into the executable (tests/support/env), so a bare
# run of the executable behaves as under ctest.
#   bransomelle_add_test(NAME name SOURCES ... [LIBS ...] [LABELS ...] [TIMEOUT s] [ENV k=v ...]
#                        [PROPERTIES prop value ...] [LENIENT_STRING_CHECKS])
# PROPERTIES are further CTest properties of every discovered test (a fixture
# the tests require, RUN_SERIAL, ...). LENIENT_STRING_CHECKS turns
# AddressSanitizer's strict string checks off for a test whose libraries trip
# them, as the program runs; it is compiled in with the other sanitizer
# defaults, which the sanitizer reads before any environment could be set.
function(bransomelle_add_test)
  cmake_parse_arguments(T "LENIENT_STRING_CHECKS" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS;ENV;PROPERTIES" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/env/test_environment.cpp)
  # gtest_main supplies main() unless the test defines its own (a Qt test
  # that needs a QApplication, for example).
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} test_support GTest::gtest GTest::gmock GTest::gtest_main)
  # test_environment.cpp shares the program's leak suppressions.
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR})
  set(env ${BRANSOMELLE_TEST_ENV} ${T_ENV})
  string(REPLACE ";" "\\n" env "${env}")
  # A target's own definition: a source-file property would be shared by
  # every test executable of one directory, the last one's ENV winning.
  target_compile_definitions(${T_NAME} PRIVATE "TEST_ENVIRONMENT=\"${env}\"")
  if(T_LENIENT_STRING_CHECKS)
    target_compile_definitions(${T_NAME} PRIVATE TEST_STRICT_STRING_CHECKS=0)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "${T_LABELS}" ${T_PROPERTIES})
endfunction()

# A test built with ThreadSanitizer. TSan cannot share objects with the
# other sanitizers, so the sources it checks are compiled into this target
# itself (SOURCES), not taken from the project's static libraries. Only in
# builds without BRANSOMELLE_SANITIZE.
#   bransomelle_add_tsan_test(NAME name SOURCES ... [INCLUDES ...] [LIBS ...] [DEFINES ...])
function(bransomelle_add_tsan_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;INCLUDES;LIBS;DEFINES" ${ARGN})
  if(BRANSOMELLE_SANITIZE)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_include_directories(${T_NAME} PRIVATE ${T_INCLUDES})
  target_compile_definitions(${T_NAME} PRIVATE ${T_DEFINES})
  target_compile_options(${T_NAME} PRIVATE -fsanitize=thread -O1 -g)
  target_link_options(${T_NAME} PRIVATE -fsanitize=thread)
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS tsan
    ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1;QT_QPA_PLATFORM=offscreen")
endfunction()

# Lets the users of a library include the headers of its own folders, and no
# others. The target's include path gains a folder of the build tree that
# holds a link to each header directly in each <folder> (a path from the
# source root, such as "ui/kit"), under that same path. So "ui/kit/colors.h"
# is found only by the targets that link ui_kit, and a library that includes a
# header of one it does not link fails to compile. A subfolder is not
# exposed with its parent: engine/prepare is a library of its own.
#   bransomelle_expose_headers(target folder...)
function(bransomelle_expose_headers target)
  set(root ${CMAKE_BINARY_DIR}/include_roots/${target})
  file(REMOVE_RECURSE ${root})
  foreach(folder ${ARGN})
    file(MAKE_DIRECTORY ${root}/${folder})
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.h)
    foreach(header ${headers})
      get_filename_component(name ${header} NAME)
      file(CREATE_LINK ${header} ${root}/${folder}/${name} SYMBOLIC)
    endforeach()
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
endfunction()
