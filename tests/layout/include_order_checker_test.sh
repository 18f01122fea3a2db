#!/usr/bin/env bash
# Usage: include_order_checker_test.sh CHECKER SRC_DIR
# The include-order check refuses each way the layout can break, on copies of
# the sources with one fault put in, and passes the sources as they are.
set -euo pipefail
checker=$1 src=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# expect_refusal NAME MESSAGE-PATTERN COMMAND...: COMMAND breaks a fresh copy
# of the sources in "$copy", or of the layout page beside it, as in the tree,
# in "$page"; the check must then fail with a matching line.
expect_refusal() {
  local name=$1 pattern=$2
  shift 2
  copy="$scratch/$name/src" page="$scratch/$name/doc/source-layout.md"
  mkdir -p "$scratch/$name/doc"
  cp -R "$src" "$copy"
  cp "$(dirname "$src")/doc/source-layout.md" "$page"
  "$@"
  local output status=0
  output=$(python3 "$checker" "$copy") || status=$?
  if [[ $status -ne 1 ]] || ! grep -qE -- "$pattern" <<<"$output"; then
    echo "FAIL $name: status $status, output: $output"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

prepend() {  # FILE LINE
  { echo "$2"; cat "$1"; } >"$1.new" && mv "$1.new" "$1"
}

expect_refusal lower_includes_higher 'extended/real.h: includes "sweep/grid.h"' \
  eval 'prepend "$copy/extended/real.h" "#include \"sweep/grid.h\""'
expect_refusal peers_include_each_other 'dialogue/dialogue.cpp: includes "sweep/run.h"' \
  eval 'prepend "$copy/dialogue/dialogue.cpp" "#include \"sweep/run.h\""'
expect_refusal include_without_folder 'map/logistic_map.cpp: includes "real.h"' \
  eval 'prepend "$copy/map/logistic_map.cpp" "#include \"real.h\""'
expect_refusal file_outside_a_folder 'stray.cpp: a source file outside' \
  eval 'touch "$copy/stray.cpp"'
expect_refusal components_in_a_cycle 'link in a cycle' \
  eval 'sed -i "s/LINKS logistic_map_extended)/LINKS logistic_map_extended logistic_map_dialogue)/" "$copy/map/CMakeLists.txt"'
expect_refusal drawing_misses_a_link 'draws locate reaching extended, options, text, its links' \
  eval 'sed -i "s/locate -> sweep, options, text;/locate -> options, text;/" "$page"'
expect_refusal drawing_adds_a_link 'draws dialogue reaching' \
  eval 'sed -i "s/^dialogue, measure -> map, text;/dialogue -> map, text, runtime; measure -> map, text;/" "$page"'

status=0
output=$(python3 "$checker" "$src") || status=$?
if [[ $status -ne 0 ]]; then
  echo "FAIL the sources as they are: $output"
  failures=$((failures + 1))
else
  echo "ok   the sources as they are"
fi
[[ $failures -eq 0 ]]
