#!/usr/bin/env bash
# Usage: benchmark_ratios_test.sh PAGE BENCHMARK...
# The ratio lines the benchmarks print after their table ("label = 1.234",
# with " (target <= 1.5)" where there is a target) against those PAGE quotes:
# the same labels with the same targets, whatever the figures, none missing
# on either side.  Each benchmark runs one short pass, the seconds-long run
# at r = 3.57 left out.
set -uo pipefail
page=$1
shift
ratio_line='^([^=]+ / [^=]+) = [0-9]+\.[0-9]+( \(target <= [0-9.]+\))?$'
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A ratio line without its figure.
without_figures() {
  sed -nE "s#$ratio_line#\\1 = ...\\2#p"
}

failures=0
touch "$work/printed"
for benchmark in "$@"; do
  if ! "$benchmark" --benchmark_min_time=0 --benchmark_filter=-r=3.57 >"$work/out" 2>&1; then
    echo "FAIL: $benchmark failed:" >&2
    cat "$work/out" >&2
    failures=$((failures + 1))
    continue
  fi
  without_figures <"$work/out" >"$work/lines"
  if [[ ! -s $work/lines ]]; then
    echo "FAIL: $benchmark printed no ratio" >&2
    failures=$((failures + 1))
  fi
  cat "$work/lines" >>"$work/printed"
done
without_figures <"$page" | sort -u >"$work/quoted"
sort -u "$work/printed" -o "$work/printed"
if ! diff -u --label "quoted in $page" --label "printed by the benchmarks" \
  "$work/quoted" "$work/printed" >&2; then
  failures=$((failures + 1))
fi
((failures == 0)) || exit 1
echo "every ratio line is quoted as printed: $(wc -l <"$work/printed" | tr -d ' ') lines"
