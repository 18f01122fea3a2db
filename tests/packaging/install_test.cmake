# Installs the build into an empty prefix and checks that the program and its
# documents land where users look for them, and that the installed program runs.
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DSCRATCH=... -DVERSION=... [-DSTATIC=ON]
#         [-DEMULATOR=...] [-DPYTHON_MODULE=... -DPYTHON_FILES=... -DPYTHON=...] -P install_test.cmake
include("${CMAKE_CURRENT_LIST_DIR}/script_test_support.cmake")

file(REMOVE_RECURSE "${SCRATCH}")
set(prefix "${SCRATCH}/prefix")
run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}")
expect_unix_tree("${prefix}" "${VERSION}" "${SOURCE_DIR}" "${EMULATOR}"
  "${SCRATCH}")
