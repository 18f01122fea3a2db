# Run after each build of a test executable under an emulator (cmake -P, from
# add_gtest_cases): lists its cases and writes the ctest file that registers
# one test per suite, `Suite.*`, and one per case named alone.
#   EXECUTABLE, EMULATOR, WORKING_DIRECTORY, PREFIX, EXTRA_ARGS, PROPERTIES,
#   SECONDS (pairs of a case, or of a suite as Suite.*, and its cost),
#   TIMEOUT, OUTPUT
cmake_minimum_required(VERSION 3.25)

execute_process(
  COMMAND ${EMULATOR} ${EXECUTABLE} --gtest_list_tests
  WORKING_DIRECTORY ${WORKING_DIRECTORY}
  TIMEOUT ${TIMEOUT}
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests: ${status}\n${listing}")
endif()

# The listing: a line per suite ("Suite." or "Instance/Suite."), then its
# cases indented by two blanks; parameters and types after a '#', which go.
string(REGEX REPLACE " *#[^\n]*" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ]+)\\.$")
    set(suite ${CMAKE_MATCH_1})
    list(APPEND suites ${suite})
    set(cases_of_${suite} "")
  elseif(line MATCHES "^  ([^ ]+)$")
    list(APPEND cases_of_${suite} ${suite}.${CMAKE_MATCH_1})
  endif()
endforeach()

# The cases named alone, each with its cost; the suites' own costs.
set(names "")
set(alone_cases "")
set(named ${SECONDS})
while(named)
  list(POP_FRONT named name seconds)
  list(APPEND names ${name})
  if(name MATCHES "^(.+)\\.\\*$")
    set(suite_cost_of_${CMAKE_MATCH_1} ${seconds})
  else()
    list(APPEND alone_cases ${name})
    set(cost_of_${name} ${seconds})
  endif()
endwhile()

# Every word of a list in brackets, so that none is read as a list or a
# variable; an empty value (ENVIRONMENT "") stays a word.
function(bracketed out list)
  set(words "")
  foreach(word IN LISTS ${list})
    string(APPEND words " [==[${word}]==]")
  endforeach()
  set(${out} "${words}" PARENT_SCOPE)
endfunction()
bracketed(emulator EMULATOR)
bracketed(extra_args EXTRA_ARGS)
bracketed(properties PROPERTIES)

set(script "")
# add(NAME FILTER COUNT COST): a test that runs the cases of FILTER, COUNT of
# them.  It is skipped only when gtest skipped every one of its cases.
macro(add name filter count cost)
  if(${count} EQUAL 1)
    set(skipped "\\[  SKIPPED \\] 1 test, listed below:")
  else()
    set(skipped "\\[  SKIPPED \\] ${count} tests, listed below:")
  endif()
  string(APPEND script
    "add_test([==[${PREFIX}${name}]==]${emulator} [==[${EXECUTABLE}]==]"
    " [==[--gtest_filter=${filter}]==]${extra_args})\n"
    "set_tests_properties([==[${PREFIX}${name}]==] PROPERTIES"
    " WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]"
    " SKIP_REGULAR_EXPRESSION [==[${skipped}]==] COST ${cost}${properties})\n")
endmacro()

set(found "")
foreach(suite IN LISTS suites)
  set(grouped "")
  set(alone "")
  foreach(case IN LISTS cases_of_${suite})
    if(case IN_LIST alone_cases)
      list(APPEND alone ${case})
    else()
      list(APPEND grouped ${case})
    endif()
  endforeach()
  foreach(case IN LISTS alone)
    add(${case} ${case} 1 ${cost_of_${case}})
  endforeach()
  list(APPEND found ${alone})
  list(LENGTH grouped count)
  if(count GREATER 0)
    set(filter "${suite}.*")
    if(alone)
      string(REPLACE ";" ":" excluded "${alone}")
      string(APPEND filter "-${excluded}")
    endif()
    if(DEFINED suite_cost_of_${suite})
      set(cost ${suite_cost_of_${suite}})
      list(APPEND found ${suite}.*)
    else()
      # About a tenth of a second a case under the emulator.
      math(EXPR whole "(${count} + 1) / 10")
      math(EXPR tenth "(${count} + 1) % 10")
      set(cost ${whole}.${tenth})
    endif()
    add(${suite}.* ${filter} ${count} ${cost})
  endif()
endforeach()

# A case or suite renamed or gone would leave a stale cost behind unnoticed.
foreach(name IN LISTS names)
  if(NOT name IN_LIST found)
    message(FATAL_ERROR "${EXECUTABLE}: no case or suite ${name} among its cases")
  endif()
endforeach()
file(WRITE ${OUTPUT} "${script}")
