# Cross build for 64-bit Windows with Debian's mingw-w64; the tests run under
# wine.  Long double is the x87 format there, as on x86-64 Linux, so the build
# uses the processor's extended format.
#
# The POSIX thread flavour of the compiler (g++-mingw-w64-x86-64-posix):
# GoogleTest uses std::mutex on Windows, which GCC 12's win32 thread flavour
# does not have, so with that flavour the tests do not compile.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Linked statically, so that the .exe runs alone: without it, it needs the
# compiler's libstdc++, libgcc and libwinpthread DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Debian's wine64 package installs its loader outside PATH.  Without wine
# the program still builds; only the tests need it.
find_program(LOGISTIC_MAP_WINE NAMES wine64 wine PATHS /usr/lib/wine)
if(LOGISTIC_MAP_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_CURRENT_LIST_DIR}/wine-run ${CMAKE_BINARY_DIR}/wine-prefix ${LOGISTIC_MAP_WINE})
endif()
