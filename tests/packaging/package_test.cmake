# Builds one package from the build's CPack configuration into an empty
# scratch directory and checks what a user of that package gets.
#   cmake -DGENERATOR=DEB|TGZ|ZIP -DBUILD_DIR=... -DSOURCE_DIR=... -DSCRATCH=...
#         -DCPACK=... -DVERSION=... [-DSTATIC=ON] [-DEMULATOR=...] [-DLINTIAN=...]
#         [-DOBJDUMP=...] [-DPYTHON_MODULE=... -DPYTHON_FILES=... -DPYTHON=...] -P package_test.cmake
# With LINTIAN, only that the .deb gives lintian no error and no warning; the
# ZIP needs OBJDUMP, the toolchain's objdump.
include("${CMAKE_CURRENT_LIST_DIR}/script_test_support.cmake")

# The one package cpack made, named as given by the glob.
function(make_package glob out_var)
  file(REMOVE_RECURSE "${SCRATCH}")
  run("${CPACK}" -G ${GENERATOR} --config "${BUILD_DIR}/CPackConfig.cmake" -B "${SCRATCH}")
  file(GLOB made LIST_DIRECTORIES false "${SCRATCH}/*")
  file(GLOB package "${SCRATCH}/${glob}")
  list(LENGTH package count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "cpack -G ${GENERATOR} made ${made}, not one ${glob}")
  endif()
  set(${out_var} "${package}" PARENT_SCOPE)
endfunction()

function(expect_field deb field pattern)
  run(dpkg-deb -f "${deb}" ${field})
  string(STRIP "${out}" value)
  if(NOT value MATCHES "${pattern}")
    message(FATAL_ERROR "${field}: '${value}' does not match '${pattern}'")
  endif()
endfunction()

function(make_deb deb_var arch_var)
  run(dpkg --print-architecture)
  string(STRIP "${out}" arch)
  make_package("logistic-map_${VERSION}_${arch}.deb" deb)
  set(${deb_var} "${deb}" PARENT_SCOPE)
  set(${arch_var} "${arch}" PARENT_SCOPE)
endfunction()

function(check_deb)
  make_deb(deb arch)
  expect_field("${deb}" Package "^logistic-map$")
  string(REPLACE "." "\\." version_pattern "${VERSION}")
  expect_field("${deb}" Version "^${version_pattern}$")
  expect_field("${deb}" Architecture "^${arch}$")
  # A name and a role address, not a person's.
  expect_field("${deb}" Maintainer "^logistic-map authors <[^ @<>]+@[^ @<>]+>$")
  expect_field("${deb}" Section "^math$")
  expect_field("${deb}" Priority "^optional$")
  # A one-line summary, then the long description.
  expect_field("${deb}" Description "^[a-z][^\n]+\n [^\n]+")
  # The diagram program needs Python, and gnuplot to draw; the Python module
  # numpy, and the C++ library, which a shared object links.
  if(PYTHON_MODULE)
    expect_field("${deb}" Recommends "^gnuplot-nox \\| gnuplot, python3-numpy$")
  else()
    expect_field("${deb}" Recommends "^gnuplot-nox \\| gnuplot$")
  endif()
  if(STATIC AND NOT PYTHON_MODULE)
    expect_field("${deb}" Depends "^python3$")
    run(dpkg-deb -f "${deb}")
    if(out MATCHES "(^|\n)Pre-Depends:")
      message(FATAL_ERROR "the static program depends on something:\n${out}")
    endif()
  else()
    expect_field("${deb}" Depends "(^|, )libc6 ")
    expect_field("${deb}" Depends "(^|, )python3(,|$)")
  endif()
  if(PYTHON_MODULE)
    expect_field("${deb}" Depends "(^|, )libstdc\\+\\+6 ")
  endif()

  # What dpkg would install, with the owner and modes it would give.
  run(dpkg-deb -c "${deb}")
  string(REGEX REPLACE "\n$" "" out "${out}")
  string(REPLACE "\n" ";" entries "${out}")
  foreach(entry IN LISTS entries)
    if(NOT entry MATCHES "^([-d][rwx-]+) ([^ ]+) .* \\./(.*)$")
      message(FATAL_ERROR "dpkg-deb -c gave '${entry}'")
    endif()
    set(mode "${CMAKE_MATCH_1}")
    set(owner "${CMAKE_MATCH_2}")
    set(path "${CMAKE_MATCH_3}")
    set(expected_mode -rw-r--r--)
    if(path MATCHES "/$")
      set(expected_mode drwxr-xr-x)
    elseif(path MATCHES "^usr/bin/logistic-map(-sweep|-bifurcation|-explore|-locate)?$")
      set(expected_mode -rwxr-xr-x)
    endif()
    if(NOT mode STREQUAL expected_mode OR NOT owner STREQUAL "root/root")
      message(FATAL_ERROR "${path}: ${mode} ${owner}, expected ${expected_mode} root/root")
    endif()
  endforeach()
  run(dpkg-deb -x "${deb}" "${SCRATCH}/root")
  expect_unix_tree("${SCRATCH}/root/usr" "${VERSION}" "${SOURCE_DIR}"
    "${EMULATOR}" "${SCRATCH}")
  file(GLOB outside_usr RELATIVE "${SCRATCH}/root" "${SCRATCH}/root/*")
  if(NOT outside_usr STREQUAL "usr")
    message(FATAL_ERROR "the package installs outside /usr: ${outside_usr}")
  endif()
endfunction()

# Lintian's errors and warnings, overrides aside.
function(check_deb_with_lintian)
  make_deb(deb arch)
  run(${LINTIAN} --fail-on error,warning "${deb}")
endfunction()

# The archive of the same tree, under one top folder.
function(check_tgz)
  make_package("logistic-map-${VERSION}-*.tar.gz" archive)
  get_filename_component(top "${archive}" NAME)
  string(REGEX REPLACE "\\.tar\\.gz$" "" top "${top}")
  file(ARCHIVE_EXTRACT INPUT "${archive}" DESTINATION "${SCRATCH}/root")
  expect_unix_tree("${SCRATCH}/root/${top}" "${VERSION}" "${SOURCE_DIR}"
    "${EMULATOR}" "${SCRATCH}")
endfunction()

# Everything in one folder: the programs, the README and the licence.
function(check_zip)
  make_package("logistic-map-${VERSION}-win64.zip" archive)
  file(ARCHIVE_EXTRACT INPUT "${archive}" DESTINATION "${SCRATCH}/root")
  set(top "${SCRATCH}/root/logistic-map-${VERSION}-win64")
  expect_files("${top}" logistic-map.exe logistic-map-sweep.exe logistic-map-bifurcation.py
    logistic-map-explore.exe logistic-map-locate.exe README.md LICENSE.txt)
  # The script as it is, after a first line that Windows' launcher takes.
  file(READ "${SOURCE_DIR}/scripts/bifurcation" script)
  file(READ "${top}/logistic-map-bifurcation.py" copy)
  string(FIND "${script}" "\n" script_end)
  string(FIND "${copy}" "\n" copy_end)
  string(SUBSTRING "${script}" ${script_end} -1 script_rest)
  string(SUBSTRING "${copy}" ${copy_end} -1 copy_rest)
  string(SUBSTRING "${copy}" 0 ${copy_end} copy_first)
  if(NOT copy_first STREQUAL "#!/usr/bin/python3 -S" OR NOT copy_rest STREQUAL script_rest)
    message(FATAL_ERROR "logistic-map-bifurcation.py is not the script under the line "
      "#!/usr/bin/python3 -S: its first line is ${copy_first}")
  endif()
  expect_same_file("${SOURCE_DIR}/README.md" "${top}/README.md")
  expect_same_file("${SOURCE_DIR}/LICENSE" "${top}/LICENSE.txt")
  # Nothing beside them in the folder, so they may only need what every Windows has.
  foreach(program IN ITEMS logistic-map.exe logistic-map-sweep.exe logistic-map-explore.exe
                          logistic-map-locate.exe)
    run("${OBJDUMP}" -p "${top}/${program}")
    string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${out}")
    foreach(import IN LISTS imports)
      string(TOLOWER "${import}" dll)
      # The explorer's sockets come from Windows' own ws2_32 and mswsock.
      if(NOT dll MATCHES "^dll name: (kernel32|msvcrt|ucrtbase|ws2_32|mswsock|api-ms-win-[a-z0-9-]+)\\.dll$")
        message(FATAL_ERROR "${program} needs a library the archive does not hold: ${import}")
      endif()
    endforeach()
  endforeach()
  # Standard output is in text mode there: each line ends in CR LF.
  expect_dialogue("${top}/logistic-map.exe" "${EMULATOR}" "\r\n" "${SCRATCH}")
  expect_sweep("${top}/logistic-map-sweep.exe" "${EMULATOR}" "\r\n" "${SCRATCH}")
  expect_explorer_usage("${top}/logistic-map-explore.exe" "${EMULATOR}" "\r\n" "${SCRATCH}")
  expect_locate("${top}/logistic-map-locate.exe" "${EMULATOR}" "\r\n" "${SCRATCH}")
endfunction()

if(GENERATOR STREQUAL "DEB" AND LINTIAN)
  check_deb_with_lintian()
elseif(GENERATOR STREQUAL "DEB")
  check_deb()
elseif(GENERATOR STREQUAL "TGZ")
  check_tgz()
elseif(GENERATOR STREQUAL "ZIP")
  check_zip()
else()
  message(FATAL_ERROR "GENERATOR must be DEB, TGZ or ZIP, not '${GENERATOR}'")
endif()
