# How the program is linked.  A short run costs little more than the process
# start once no shared library has to be found, mapped and relocated, so the
# program is linked statically wherever the toolchain can (glibc Linux,
# mingw-w64), as a static PIE where that links, which keeps address
# randomisation for a few microseconds a run.
#
# Sets LOGISTIC_MAP_STATIC_LINK_OPTION to the option the program is linked
# with, empty when it is linked dynamically; LOGISTIC_MAP_STATIC is OFF from
# here on whenever the program is not linked statically.
include(CheckCXXSourceCompiles)

set(LOGISTIC_MAP_STATIC_LINK_OPTION "")

# The sanitizer runtimes and libFuzzer need the dynamic loader.
if(LOGISTIC_MAP_STATIC AND (LOGISTIC_MAP_FUZZ OR
    "${CMAKE_CXX_FLAGS} ${CMAKE_EXE_LINKER_FLAGS}" MATCHES "-fsanitize"))
  message(STATUS "Sanitizer or fuzz build: the program is linked dynamically")
  set(LOGISTIC_MAP_STATIC OFF)
endif()

# What the program takes from the libraries: stdio and libstdc++'s to_chars.
set(logistic_map_static_probe [[
  #include <charconv>
  #include <cstdio>
  int main() {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, 0.5).ptr;
    return std::fwrite(text, 1, static_cast<std::size_t>(end - text), stdout) > 0 ? 0 : 1;
  }
]])

# A link that succeeds with a warning (glibc's about functions that need its
# shared parts at run time) does not count.
function(logistic_map_check_static_link option result)
  set(CMAKE_REQUIRED_FLAGS ${ARGN})
  set(CMAKE_REQUIRED_LINK_OPTIONS ${option})
  set(CMAKE_REQUIRED_QUIET ON)
  check_cxx_source_compiles("${logistic_map_static_probe}" ${result} FAIL_REGEX "[Ww]arning")
endfunction()

if(LOGISTIC_MAP_STATIC)
  # Windows has no static PIE; its executables relocate themselves anyway.
  if(NOT WIN32)
    logistic_map_check_static_link(-static-pie LOGISTIC_MAP_LINKS_STATIC_PIE -fPIE)
  endif()
  logistic_map_check_static_link(-static LOGISTIC_MAP_LINKS_STATIC)
  if(LOGISTIC_MAP_LINKS_STATIC_PIE)
    set(LOGISTIC_MAP_STATIC_LINK_OPTION -static-pie)
  elseif(LOGISTIC_MAP_LINKS_STATIC)
    set(LOGISTIC_MAP_STATIC_LINK_OPTION -static)
  else()
    message(STATUS "The toolchain cannot link statically: the program is linked dynamically")
    set(LOGISTIC_MAP_STATIC OFF)
  endif()
endif()
if(LOGISTIC_MAP_STATIC_LINK_OPTION)
  message(STATUS "The program is linked with ${LOGISTIC_MAP_STATIC_LINK_OPTION}")
endif()
