#!/usr/bin/env bash
# Three shards of a sweep, run by GNU parallel on this machine and merged with
# the sort that doc/sweeps.md gives, are the whole sweep byte for byte.
#   shards_test.sh SWEEP
set -euo pipefail
sweep=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Negative r and n from 995 to 1004, where the order of the text is not the
# order of the numbers; r beyond 4, where the values overflow; 51 values of r,
# so the shards differ in size.
grid=(--from -0.5 --to 4.5 --steps 51 --x0 0.3 --skip 995 --points 10)
"$sweep" "${grid[@]}" >"$work/whole.tsv"

cd "$work"
parallel -S 3/: "$sweep" "${grid[@]}" --shard {}/3 ::: 1 2 3 >shards.tsv
{ head -n 1 shards.tsv; grep -v '^#' shards.tsv | LC_ALL=C sort -t "$(printf '\t')" -k1,1n -k3,3n; } >sweep.tsv

if ! cmp whole.tsv sweep.tsv; then
  { diff whole.tsv sweep.tsv || true; } | head -n 20 >&2
  exit 1
fi
echo "three shards merged are the whole sweep ($(wc -l <sweep.tsv) lines)"
