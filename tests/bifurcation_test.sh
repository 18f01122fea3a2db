#!/usr/bin/env bash
# scripts/bifurcation against single runs of the program: the rows of small
# grids, the options it refuses before any run, and runs that fail.
#   bifurcation_test.sh SCRIPT PROGRAM
set -uo pipefail
script=$1 program=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail_case() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The row a single run gives: r, x0, n as given, and the value as printed.
single_run_row() {
  local r=$1 x0=$2 n=$3 line
  line=$("$program" <<<"$r $x0 $n") || return 1
  printf '%s\t%s\t%s\t%s\n' "$r" "$x0" "$n" "${line##* = }"
}

# Each case: the options, the r values they must give (exact text), then x0,
# the first n and the count of n.
grids=(
  "--from 2.5 --to 3.9 --steps 3 --x0 .5 --skip 0 --points 3|2.5 3.2 3.9|.5|0|3"
  "--from 3 --to 4 --steps 4 --x0 0.3 --skip 998 --points 2|3 3.33 3.66 4|0.3|998|2"
  "--from=-0.5 --to=0.25 --steps=4 --x0=0.7e0 --skip=5 --points=1|-0.5 -0.25 0 0.25|0.7e0|5|1"
  "--from 3.7 --to 3.7 --steps 1 --x0 0.5 --skip 100 --points 1|3.7|0.5|100|1"
  "--from 3.56995 --to 3.57 --steps 3 --x0 0.5 --skip 7 --points 2|3.56995 3.569975 3.57|0.5|7|2"
)
for case in "${grids[@]}"; do
  IFS='|' read -r options rs x0 skip points <<<"$case"
  read -ra args <<<"$options"
  expected=$work/expected.tsv
  printf '# r\tx0\tn\tx(n)\n' >"$expected"
  for r in $rs; do
    for ((n = skip; n < skip + points; n++)); do single_run_row "$r" "$x0" "$n" >>"$expected"; done
  done
  rm -f "$work/grid.tsv" "$work/grid.png"
  if ! LOGISTIC_MAP=$program "$script" "${args[@]}" --out "$work/grid" 2>"$work/err"; then
    fail_case "$options: failed: $(cat "$work/err")"
  elif ! diff -u "$expected" "$work/grid.tsv" >&2; then
    fail_case "$options: rows differ from single runs"
  elif [[ $(head -c 8 "$work/grid.png" | od -An -tx1 | tr -d ' \n') != 89504e470d0a1a0a ]]; then
    fail_case "$options: no PNG image"
  fi
done

# A program that only records that it was started.
recorder=$work/recorder
printf '#!/bin/sh\necho started >>"%s"\necho "r = x0 = n = x1 = 0.5"\n' "$work/started" >"$recorder"
chmod +x "$recorder"

# Each case: the options, then the message that must be the whole standard error.
refused=(
  "--from abc|bifurcation: --from: not a number: abc"
  "--to 4e0|bifurcation: --to: not a number: 4e0"
  "--from 3..5|bifurcation: --from: not a number: 3..5"
  "--steps 0|bifurcation: --steps: must be at least 1: 0"
  "--steps 1.5|bifurcation: --steps: not a number: 1.5"
  "--points 0|bifurcation: --points: must be at least 1: 0"
  "--skip -1|bifurcation: --skip: not a number: -1"
  "--skip 99999999999|bifurcation: --skip: too large: 99999999999"
  "--skip 2147483647 --points 2|bifurcation: --skip, --points: step counts beyond 2147483647"
  "--x0 abc|bifurcation: --x0: not a number: abc"
  "--x0 0x10|bifurcation: --x0: not a number: 0x10"
  "--from 3 --to 2.9|bifurcation: --to is below --from: 2.9 < 3"
  "--from 3 --to 4 --steps 1|bifurcation: --steps 1 gives one value of r: --to must equal --from"
  "--from 1.23456789012345 --to 4 --steps 10000|bifurcation: --from, --to: too many digits"
  "--colour red|bifurcation: unknown option: --colour"
  "3.5|bifurcation: unknown option: 3.5"
  "--steps|bifurcation: --steps: missing argument"
  "--out $work/missing/diagram|bifurcation: --out: cannot write in $work/missing"
  "--out $work/|bifurcation: --out: no file name: $work/"
)
for case in "${refused[@]}"; do
  IFS='|' read -r options message <<<"$case"
  read -ra args <<<"$options"
  rm -f "$work/started"
  (cd "$work" && LOGISTIC_MAP=$recorder "$script" "${args[@]}" >"$work/out" 2>"$work/err")
  status=$?
  if ((status == 0)); then
    fail_case "$options: accepted"
  elif [[ $(cat "$work/err") != "$message" || -s $work/out ]]; then
    fail_case "$options: standard error '$(cat "$work/err")', expected '$message'"
  elif [[ -e $work/started ]]; then
    fail_case "$options: the program was run"
  fi
done

# Programs that fail: on one run of several, on a bad x0, with output that is
# not a result line; and no program at all.
failing_once=$work/failing
printf '#!/bin/sh\nread r x0 n\n[ "$r $n" != "3.2 2" ] || { echo "logistic-map: refused" >&2; exit 3; }\n' >"$failing_once"
printf 'echo "r = x0 = n = x$n = 0.5"\n' >>"$failing_once"
garbling=$work/garbling
printf '#!/bin/sh\necho "r = x0 = n = x7 = 0.5"\n' >"$garbling"
chmod +x "$failing_once" "$garbling"

# Each case: the program, the options, then the lines standard error must hold.
failing=(
  "$failing_once|--from 3 --to 3.4 --steps 5 --x0 0.5 --skip 1 --points 2|logistic-map: refused
bifurcation: the run r = 3.2, x0 = 0.5, n = 2 failed with status 3"
  "$program|--from 3 --to 3 --steps 1 --x0 1e99999 --points 1|logistic-map: x0: out of range
bifurcation: the run r = 3, x0 = 1e99999, n = 1000 failed with status 1"
  "$garbling|--from 3 --to 3 --steps 1 --skip 3 --points 1|bifurcation: unexpected output of the run r = 3, x0 = 0.3, n = 3: r = x0 = n = x7 = 0.5"
  "$work/none|--points 1|bifurcation: LOGISTIC_MAP: not an executable file: $work/none"
)
for case in "${failing[@]}"; do
  IFS='|' read -r -d '' stub options expected <<<"$case"
  expected=${expected%$'\n'}
  read -ra args <<<"$options"
  rm -f "$work/grid.tsv"
  LOGISTIC_MAP=$stub "$script" "${args[@]}" --out "$work/grid" >"$work/out" 2>"$work/err"
  status=$?
  if ((status == 0)); then
    fail_case "$stub $options: succeeded"
  elif [[ $(cat "$work/err") != "$expected" ]]; then
    fail_case "$stub $options: standard error '$(cat "$work/err")', expected '$expected'"
  elif [[ -e $work/grid.tsv ]]; then
    fail_case "$stub $options: wrote rows despite the failure"
  fi
done

((failures == 0)) || exit 1
echo "all bifurcation cases passed"
