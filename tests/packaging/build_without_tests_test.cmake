# Builds the programs where its tests are not wanted, with GoogleTest and Google
# Benchmark made unfindable so that a configure asking for either fails: on its
# own with -DBUILD_TESTING=OFF, and inside a parent project that has testing
# on. Neither build may register a test, and the programs must run; the parent's
# build must not get this project's package configuration.
#   cmake -DSOURCE_DIR=... -DSCRATCH=... -DCXX_COMPILER=... -P build_without_tests_test.cmake
include("${CMAKE_CURRENT_LIST_DIR}/script_test_support.cmake")

function(build_without_tests build source program)
  run("${CMAKE_COMMAND}" -S "${source}" -B "${build}" "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}"
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON ${ARGN})
  run("${CMAKE_COMMAND}" --build "${build}" --parallel 2)
  run("${CMAKE_COMMAND}" -E chdir "${build}" "${CMAKE_CTEST_COMMAND}" -N)
  if(NOT out MATCHES "Total Tests: 0\n")
    message(FATAL_ERROR "${build} registers tests:\n${out}")
  endif()
  expect_dialogue("${build}/${program}" "" "\n" "${build}")
  expect_sweep("${build}/${program}-sweep" "" "\n" "${build}")
  expect_locate("${build}/${program}-locate" "" "\n" "${build}")
endfunction()

file(REMOVE_RECURSE "${SCRATCH}")
# Each build is of a copy of the sources, in a folder two levels down as a
# preset's: where the cache takes the paths relative to the build folder, its
# compiles with ninja are the test stage's own (the parent's build asks for
# the test stage's build type and module, which a parent may).
string(REGEX REPLACE "[][.*+?^$()|\\]" "\\\\\\0" source_pattern "${SOURCE_DIR}")
file(COPY "${SOURCE_DIR}/" DESTINATION "${SCRATCH}/tree"
  REGEX "^${source_pattern}/(build|\\.git)$" EXCLUDE)
find_program(NINJA_EXECUTABLE ninja)
set(generator)
if(NINJA_EXECUTABLE)
  set(generator -G Ninja)
endif()
build_without_tests("${SCRATCH}/tree/build/alone" "${SCRATCH}/tree" logistic-map
  ${generator} -DBUILD_TESTING=OFF)
set(parent_build "${SCRATCH}/tree/build/in_a_parent")
build_without_tests("${parent_build}" "${SCRATCH}/tree/tests/packaging/parent_project"
  logistic-map/logistic-map ${generator} -DCMAKE_BUILD_TYPE=Release -DLOGISTIC_MAP_PYTHON=ON
  "-DLOGISTIC_MAP_SOURCE_DIR=${SCRATCH}/tree")
if(EXISTS "${parent_build}/CPackConfig.cmake")
  message(FATAL_ERROR "logistic-map wrote its package configuration into its parent's build")
endif()
