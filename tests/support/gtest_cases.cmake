# add_gtest_cases(TARGET [TEST_PREFIX PREFIX] [DISCOVERY_TIMEOUT SECONDS]
#                 [EXTRA_ARGS ARG...] [PROPERTIES NAME VALUE...]
#                 [SECONDS NAME SECONDS...])
# Registers TARGET's GoogleTest cases with ctest, listed from the built
# executable after each build.
#
# A native build registers each case as a test of its own.  Under an emulator
# a start of the test executable costs about a tenth of a second before its
# first case, so there each suite (each instantiation of a parameterized one)
# is one test that runs all of its cases, `Suite.*`; gtest's output names any
# case that fails.  SECONDS pairs names with their seconds under the slowest
# emulator, which become their cost, so that ctest starts them first and the
# suites fill the other core around them: a case named there is a test of its
# own under an emulator, the rest of its suite another, and `Suite.*` gives
# the suite's own test its cost.  A case that skips under an emulator is named
# too, with a small cost, so that ctest reports it skipped: a suite's test is
# skipped only when all of its cases are.
function(add_gtest_cases target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TEST_PREFIX;DISCOVERY_TIMEOUT"
    "EXTRA_ARGS;PROPERTIES;SECONDS")
  if(NOT arg_DISCOVERY_TIMEOUT)
    set(arg_DISCOVERY_TIMEOUT 5)
  endif()
  if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    gtest_discover_tests(${target} TEST_PREFIX "${arg_TEST_PREFIX}"
      DISCOVERY_TIMEOUT ${arg_DISCOVERY_TIMEOUT} EXTRA_ARGS "${arg_EXTRA_ARGS}"
      PROPERTIES "${arg_PROPERTIES}")
    return()
  endif()
  set(tests_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_groups.cmake)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_groups_include.cmake)
  # Lists go through -D as the text of a list; a property's empty value
  # (ENVIRONMENT "") stays an element of its own.
  add_custom_command(TARGET ${target} POST_BUILD
    BYPRODUCTS ${tests_file}
    COMMAND ${CMAKE_COMMAND}
      "-DEXECUTABLE=$<TARGET_FILE:${target}>"
      "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
      "-DWORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR}"
      "-DPREFIX=${arg_TEST_PREFIX}"
      "-DEXTRA_ARGS=${arg_EXTRA_ARGS}"
      "-DPROPERTIES=${arg_PROPERTIES}"
      "-DSECONDS=${arg_SECONDS}"
      "-DTIMEOUT=${arg_DISCOVERY_TIMEOUT}"
      "-DOUTPUT=${tests_file}"
      -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/write_gtest_groups.cmake
    VERBATIM)
  file(WRITE ${include_file}
    "if(EXISTS \"${tests_file}\")\n"
    "  include(\"${tests_file}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
