#!/usr/bin/env bash
# Usage: run_script_test.sh SOURCE_DIR SCRATCH_DIR
# scripts/run on a system without dpkg or apt-get, as on macOS, Fedora or
# MSYS2: PATH holds only the build tools a case names and the basic
# commands.  With cmake, a compiler and make or ninja the script must build
# a copy of the sources and run the dialogue; without one of them it must
# name what is missing in one "logistic-map: " line and fail before building.
# On the tree it has built, it must run the dialogue at once, with nothing on
# standard error and without the compiler, which only the checks would ask for.
set -euo pipefail
source_dir=$1
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch/tree"
tar -C "$source_dir" --exclude=./build --exclude=./.git -cf - . | tar -C "$scratch/tree" -xf -

basic_tools="bash env cat dirname id mktemp rm sed getconf as ld ar ranlib"
failures=0
# Run from the test command, the copy compiles through its cache: with each
# path taken relative to the copy, a build with ninja and c++ (the name the
# test stage compiles with, which the cache tells apart from g++) is the same
# compile as the test stage's own, and the second run of the test compiles
# nothing.  The cache is outside PATH, so the script cannot find a tool by it;
# the cache tells compiles apart by the locale too, which a user has anyway.
cache_environment=()
if [[ -n ${CMAKE_CXX_COMPILER_LAUNCHER:-} && -n ${CCACHE_DIR:-} ]]; then
  cache_environment=(CMAKE_CXX_COMPILER_LAUNCHER="$(command -v "$CMAKE_CXX_COMPILER_LAUNCHER")"
    CCACHE_DIR="$CCACHE_DIR" CCACHE_BASEDIR="$scratch/tree")
  for variable in LANG LC_ALL LC_CTYPE LC_MESSAGES; do
    [[ -z ${!variable:-} ]] || cache_environment+=("$variable=${!variable}")
  done
fi

# run_case NAME TOOLS EXPECTED_STATUS EXPECTED_STDOUT EXPECTED_STDERR_PATTERN [BUILD]
# BUILD is "fresh" (the default: no build folder) or "built" (the one the case
# before left); an empty pattern asks for an empty standard error.
run_case() {
  local name=$1 tools=$2 expected_status=$3 expected_stdout=$4 expected_stderr=$5 build=${6:-fresh}
  local bin="$scratch/$name.bin" tool status=0
  mkdir -p "$bin"
  for tool in $basic_tools $tools; do
    ln -s "$(command -v "$tool")" "$bin/$tool"
  done
  [[ $build == built ]] || rm -rf "$scratch/tree/build"
  printf '2.5 0.5 3\n' | env -i HOME="$HOME" PATH="$bin" CMAKE_BUILD_PARALLEL_LEVEL=2 \
    "${cache_environment[@]}" "$scratch/tree/scripts/run" \
    >"$scratch/$name.out" 2>"$scratch/$name.err" || status=$?
  local stdout
  stdout=$(cat "$scratch/$name.out")
  # A failure is one line on standard error, before anything is built.
  if [[ $expected_status != 0 ]] &&
     { (($(wc -l <"$scratch/$name.err") != 1)) || [[ -e $scratch/tree/build ]]; }; then
    status="$status, with more than the message"
  fi
  local stderr_matches=true
  if [[ -z $expected_stderr ]]; then
    [[ ! -s $scratch/$name.err ]] || stderr_matches=false
  elif ! grep -Eq "$expected_stderr" "$scratch/$name.err"; then
    stderr_matches=false
  fi
  if [[ $status != "$expected_status" || $stdout != "$expected_stdout" ]] || ! $stderr_matches; then
    echo "FAILED $name: status $status (expected $expected_status)"
    echo "  standard output: \"$stdout\" (expected \"$expected_stdout\")"
    echo "  standard error (expected to match \"$expected_stderr\"):"
    tail -n 5 "$scratch/$name.err" | sed 's/^/    /'
    failures=$((failures + 1))
  fi
}

dialogue='r = x0 = n = x3 = 0.606537'
# The build's last step links the dialogue.
run_case with_make "cmake g++ make" 0 "$dialogue" '^\[100%\] Linking CXX executable'
run_case built_with_make "cmake make" 0 "$dialogue" "" built
if command -v ninja >/dev/null 2>&1; then
  run_case with_ninja "cmake c++ ninja" 0 "$dialogue" '^\[[0-9]+/[0-9]+\] Linking CXX executable'
  run_case built_with_ninja "cmake ninja" 0 "$dialogue" "" built
fi
run_case without_compiler "cmake make" 1 "" '^logistic-map: missing a C\+\+20 compiler'
run_case without_make_or_ninja "cmake g++" 1 "" '^logistic-map: missing ninja;'
run_case without_cmake "g++ make" 1 "" '^logistic-map: missing CMake 3\.25 or later'
((failures == 0))
