# What the tests written as CMake scripts share: running a command, which
# files a tree holds, how its compressed files were compressed, and that its
# program runs.

# Runs the command and fails with its output unless it succeeds; its standard
# output is left in out.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command} failed (${status}):\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

# The files (not directories) under root, relative to it, must be exactly
# those in the remaining arguments.
function(expect_files root)
  file(GLOB_RECURSE found RELATIVE "${root}" LIST_DIRECTORIES false "${root}/*")
  list(SORT found)
  set(expected ${ARGN})
  list(SORT expected)
  if(NOT found STREQUAL expected)
    message(FATAL_ERROR "${root} holds\n  ${found}\nexpected\n  ${expected}")
  endif()
endfunction()

function(expect_same_file expected actual)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${expected}" "${actual}"
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${actual} is not a copy of ${expected}")
  endif()
endfunction()

# Compressed as Debian policy asks, gzip -9n: best compression, and neither
# file name nor time stamp, so that a rebuild gives the same bytes.
function(expect_gzip_9n path)
  file(READ "${path}" header LIMIT 10 HEX)
  # magic 1f8b, deflate 08, no flags (no name), mtime 0, best compression 02
  if(NOT header MATCHES "^1f8b08000000000002")
    message(FATAL_ERROR "${path} is not compressed with gzip -9n: header ${header}")
  endif()
endfunction()

function(read_gzip_9n path out_var)
  expect_gzip_9n("${path}")
  run(gzip -dc "${path}")
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

# Runs program (behind emulator) on the text input with the arguments after
# it and requires exactly the text expected on standard output, what naming
# the run in the message. scratch is a directory for the input and output
# files: the output is compared byte for byte from a file, as execute_process
# and file(READ) as text would both drop the CR of a CR LF.
function(expect_run what program emulator scratch input expected)
  set(input_file "${scratch}/run-input.txt")
  set(output "${scratch}/run-output.txt")
  file(WRITE "${input_file}" "${input}")
  execute_process(COMMAND ${emulator} "${program}" ${ARGN}
    INPUT_FILE "${input_file}" OUTPUT_FILE "${output}" RESULT_VARIABLE status)
  file(READ "${output}" out HEX)
  string(HEX "${expected}" expected_hex)
  if(NOT status EQUAL 0 OR NOT out STREQUAL expected_hex)
    message(FATAL_ERROR "${program} does not ${what}: status ${status}, "
      "output in hex ${out}, expected ${expected_hex}")
  endif()
endfunction()

# The program answers one dialogue; line_end is the platform's end of line.
function(expect_dialogue program emulator line_end scratch)
  expect_run("run the dialogue" "${program}" "${emulator}" "${scratch}" "2.5 0.5 3\n"
    "r = x0 = n = x3 = 0.606537${line_end}")
endfunction()

# The sweep writes the table of a small grid; line_end as for expect_dialogue.
function(expect_sweep program emulator line_end scratch)
  set(rows "# r\tx0\tn\tx(n)" "3\t0.3\t999\t0.659307" "3.33\t0.3\t999\t0.470666"
    "3.66\t0.3\t999\t0.839836" "4\t0.3\t999\t0.00121747")
  list(JOIN rows "${line_end}" table)
  expect_run("write the sweep's table" "${program}" "${emulator}" "${scratch}" ""
    "${table}${line_end}" --from 3 --to 4 --steps 4 --skip 999 --points 1 --threads 2)
endfunction()

# The explorer starts and writes its usage; line_end as for expect_dialogue.
# (Its server is tested where it is built.)
function(expect_explorer_usage program emulator line_end scratch)
  set(usage "Usage: logistic-map-explore [--port P] [--listen ADDRESS]"
    "Serves the bifurcation diagram explorer at http://127.0.0.1:P/ (a free port"
    "by default) until interrupted. Its address is the first line of output.")
  list(JOIN usage "${line_end}" text)
  expect_run("write the explorer's usage" "${program}" "${emulator}" "${scratch}" ""
    "${text}${line_end}" --help)
endfunction()

# The locator writes the first rows of the cascade; line_end as for expect_dialogue.
function(expect_locate program emulator line_end scratch)
  set(rows "# k\tperiod\tonset\tsuperstable\tdelta\talpha\tmerging" "0\t1\t1\t2.0000\t-\t-\t-"
    "1\t2\t3.0000\t3.2361\t-\t-\t3.6786" "# delta -" "# alpha -"
    "# r_infinity 2.9 3.7 (bounds)" "# r_infinity -")
  list(JOIN rows "${line_end}" table)
  expect_run("write the cascade's rows" "${program}" "${emulator}" "${scratch}" ""
    "${table}${line_end}" --cascade 1 --digits 5)
endfunction()

# The man page's first line names the program, section 1, the release date
# of the changelog's latest entry and this version.
function(expect_man_page path name version release_date)
  string(TOUPPER "${name}" title)
  string(REPLACE "." "\\." version_pattern "${version}")
  read_gzip_9n("${path}" page)
  if(NOT page MATCHES "^\\.TH ${title} 1 ${release_date} \"logistic-map ${version_pattern}\"")
    string(REGEX MATCH "^[^\n]*" header "${page}")
    message(FATAL_ERROR "${path} does not name ${name}(1), dated ${release_date}, version ${version}: ${header}")
  endif()
endfunction()

# A Unix install under root (a prefix such as /usr): the programs, their
# man pages naming this version, the licence as the copyright file, the
# README and the changelog (its latest entry this version), compressed, the
# lintian overrides, and the Python module where the build
# has one (PYTHON_MODULE, its compiled module's path under root, PYTHON_FILES
# the package's files beside it, separated by commas; PYTHON, its interpreter);
# nothing else. Then the programs run, and the module.
function(expect_unix_tree root version source_dir emulator scratch)
  set(doc share/doc/logistic-map)
  set(man share/man/man1)
  set(files bin/logistic-map bin/logistic-map-sweep bin/logistic-map-bifurcation
    bin/logistic-map-explore bin/logistic-map-locate ${man}/logistic-map.1.gz
    ${man}/logistic-map-sweep.1.gz ${man}/logistic-map-bifurcation.1.gz
    ${man}/logistic-map-explore.1.gz ${man}/logistic-map-locate.1.gz
    ${doc}/copyright ${doc}/README.md.gz ${doc}/changelog.gz share/lintian/overrides/logistic-map)
  if(PYTHON_MODULE)
    get_filename_component(package "${PYTHON_MODULE}" DIRECTORY)
    list(APPEND files ${PYTHON_MODULE})
    string(REPLACE "," ";" python_files "${PYTHON_FILES}")
    foreach(file IN LISTS python_files)
      list(APPEND files ${package}/${file})
    endforeach()
  endif()
  expect_files("${root}" ${files})

  string(REPLACE "." "\\." version_pattern "${version}")
  expect_same_file("${source_dir}/LICENSE" "${root}/${doc}/copyright")
  read_gzip_9n("${root}/${doc}/README.md.gz" readme)
  file(READ "${source_dir}/README.md" source_readme)
  if(NOT readme STREQUAL source_readme)
    message(FATAL_ERROR "${doc}/README.md.gz is not the README")
  endif()
  read_gzip_9n("${root}/${doc}/changelog.gz" changelog)
  if(NOT changelog MATCHES "^logistic-map \\(${version_pattern}\\) ")
    message(FATAL_ERROR "the changelog's latest entry is not version ${version}")
  endif()
  # The man pages are dated as the release is in the changelog.
  include("${source_dir}/cmake/release_date.cmake")
  changelog_release_date("${changelog}" release_date)
  expect_man_page("${root}/${man}/logistic-map.1.gz" logistic-map "${version}" "${release_date}")
  expect_man_page("${root}/${man}/logistic-map-sweep.1.gz" logistic-map-sweep "${version}"
    "${release_date}")
  expect_man_page("${root}/${man}/logistic-map-bifurcation.1.gz" logistic-map-bifurcation
    "${version}" "${release_date}")
  expect_man_page("${root}/${man}/logistic-map-explore.1.gz" logistic-map-explore "${version}"
    "${release_date}")
  expect_man_page("${root}/${man}/logistic-map-locate.1.gz" logistic-map-locate "${version}"
    "${release_date}")

  expect_dialogue("${root}/bin/logistic-map" "${emulator}" "\n" "${scratch}")
  expect_sweep("${root}/bin/logistic-map-sweep" "${emulator}" "\n" "${scratch}")
  expect_diagram("${root}/bin" "${emulator}" "${scratch}")
  expect_explorer_usage("${root}/bin/logistic-map-explore" "${emulator}" "\n" "${scratch}")
  expect_locate("${root}/bin/logistic-map-locate" "${emulator}" "\n" "${scratch}")
  if(PYTHON_MODULE)
    expect_python_module("${root}/${PYTHON_MODULE}")
  endif()
endfunction()

# The installed Python package, imported from the folder that holds it by the
# Python it was built for, gives the program's value.
function(expect_python_module module)
  get_filename_component(package "${module}" DIRECTORY)
  get_filename_component(folder "${package}" DIRECTORY)
  run("${CMAKE_COMMAND}" -E env "PYTHONPATH=${folder}" "${PYTHON}" -c
    "import logistic_map\nprint(logistic_map.orbit('3.9', x0='0.5', skip=100, points=1)[0])")
  if(NOT out MATCHES "^0\\.47558151791571590")
    message(FATAL_ERROR "the installed module gave '${out}' for x100 of r = 3.9 from 0.5")
  endif()
endfunction()

# The installed diagram program draws with the sweep installed beside it,
# where gnuplot is there to draw and the sweep runs without an emulator.
function(expect_diagram bin emulator scratch)
  find_program(GNUPLOT_EXECUTABLE gnuplot)
  if(emulator OR NOT GNUPLOT_EXECUTABLE)
    return()
  endif()
  file(REMOVE "${scratch}/diagram.tsv" "${scratch}/diagram.png")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LOGISTIC_MAP_SWEEP
      "${bin}/logistic-map-bifurcation" --from 3 --to 4 --r-count 4 --skip 999 --points 1
      --table "${scratch}/diagram.tsv" --out "${scratch}/diagram"
    RESULT_VARIABLE status ERROR_VARIABLE err)
  execute_process(COMMAND "${bin}/logistic-map-sweep" --from 3 --to 4 --r-count 4 --skip 999
    --points 1 OUTPUT_VARIABLE table)
  file(READ "${scratch}/diagram.tsv" drawn)
  file(READ "${scratch}/diagram.png" signature LIMIT 8 HEX)
  if(NOT status EQUAL 0 OR NOT drawn STREQUAL table OR NOT signature STREQUAL "89504e470d0a1a0a")
    message(FATAL_ERROR "the installed logistic-map-bifurcation does not draw the sweep "
      "installed beside it: status ${status}, ${err}")
  endif()
endfunction()
