# Installs the build into an empty prefix and checks that the program and its
# man page land where users look for them, and that the installed program runs.
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DPREFIX=... -DPROGRAM=logistic-map[.exe]
#         -DEND_OF_LINE=lf|crlf [-DEMULATOR=...] -P install_test.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
  RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

set(man_page "${PREFIX}/share/man/man1/logistic-map.1")
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${SOURCE_DIR}/doc/logistic-map.1" "${man_page}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${man_page} is missing or not the man page from doc/")
endif()

set(input "${PREFIX}/input.txt")
file(WRITE "${input}" "2.5 0.5 3\n")
set(end_of_line "\n")
if(END_OF_LINE STREQUAL "crlf")
  set(end_of_line "\r\n")
endif()
# Compared in hex, through a file: CMake drops the CR of a CR LF from an
# output variable and from text it reads.
set(output "${PREFIX}/output.txt")
execute_process(COMMAND ${EMULATOR} "${PREFIX}/bin/${PROGRAM}"
  INPUT_FILE "${input}" OUTPUT_FILE "${output}" RESULT_VARIABLE status)
file(READ "${output}" out HEX)
string(HEX "r = x0 = n = x3 = 0.606537${end_of_line}" expected)
if(NOT status EQUAL 0 OR NOT out STREQUAL expected)
  message(FATAL_ERROR "installed bin/${PROGRAM} does not run the dialogue: status ${status}, output (hex) ${out}")
endif()
