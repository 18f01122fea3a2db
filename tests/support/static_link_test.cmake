# Checks that the program needs no shared library at run time: no program
# interpreter and no NEEDED entry.
#   cmake -DREADELF=... -DPROGRAM=... -P static_link_test.cmake
execute_process(COMMAND "${READELF}" --program-headers --dynamic "${PROGRAM}"
  OUTPUT_VARIABLE headers RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${READELF} cannot read ${PROGRAM}: ${status}")
endif()
if(headers MATCHES "INTERP|\\(NEEDED\\)")
  message(FATAL_ERROR "${PROGRAM} is linked dynamically:\n${headers}")
endif()
