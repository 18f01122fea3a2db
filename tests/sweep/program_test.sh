#!/usr/bin/env bash
# The built logistic-map-sweep against the built logistic-map: each row of a
# table is what one run of the program prints for its r, x0 and n.
#   program_test.sh SWEEP PROGRAM
set -uo pipefail
sweep=$1 program=$2
failures=0

# Each grid: chaos, the period-3 window, r outside [0, 4] with infinities and
# NaN, a skip through the period skip, an x0 of 25 digits, shards.
grids=(
  "--from 3.9 --to 4 --steps 3 --x0 0.5 --skip 0 --points 40"
  "--from 3.82 --to 3.86 --steps 5 --skip 1000 --points 6 --threads 2"
  "--from -2 --to 4.5 --steps 6 --skip 0 --points 15 --threads 7"
  "--from 3.5 --to 3.9 --steps 3 --skip 1000000 --points 3"
  "--from 3.6 --to 3.7 --steps 3 --x0 0.1234567890123456789012345 --skip 100 --points 4 --shard 2/2"
)
for options in "${grids[@]}"; do
  read -ra args <<<"$options"
  if ! table=$("$sweep" "${args[@]}"); then
    echo "FAIL: $options: status $?" >&2
    failures=$((failures + 1))
    continue
  fi
  rows=0
  while IFS=$'\t' read -r r x0 n value; do
    [[ $r == "# r" ]] && continue
    rows=$((rows + 1))
    line=$("$program" <<<"$r $x0 $n")
    if [[ $line != "r = x0 = n = x$n = $value" ]]; then
      echo "FAIL: $options: the row $r $x0 $n $value, but the program prints '$line'" >&2
      failures=$((failures + 1))
    fi
  done <<<"$table"
  ((rows > 0)) || { echo "FAIL: $options: no rows" >&2; failures=$((failures + 1)); }
done

((failures == 0)) || exit 1
echo "every row is the program's own result"
