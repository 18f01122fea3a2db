#!/bin/bash
# logistic-map-locate as a process: every refusal is one line on standard
# error after the program's name, with nothing on standard output and status
# 1, before any work; the usage goes to standard output with status 0; a
# full standard output is a write error.
# Usage: program_test.sh [EMULATOR...] PROGRAM
set -u
program=("$@")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# refused MESSAGE ARGUMENT...
refused() {
  local message=$1
  shift
  "${program[@]}" "$@" >"$scratch/out" 2>"$scratch/err"
  local status=$?
  [[ $status -eq 1 ]] || fail "$*: status $status"
  [[ ! -s "$scratch/out" ]] || fail "$*: standard output not empty"
  [[ "$(cat "$scratch/err")" == "logistic-map-locate: $message" ]] ||
    fail "$*: standard error: $(cat "$scratch/err")"
  [[ $(wc -l <"$scratch/err") -eq 1 ]] || fail "$*: not one line"
}

refused "--cascade: not a number: -1" --cascade -1
refused "--cascade: not a number: 0x" --cascade 0x
refused "--period: not from 1 to 16: 0" --period 0
refused "--period: not from 1 to 16: 99999" --period 99999
refused "--to is below --from: 3.8 < 3.9" --period 5 --from 3.9 --to 3.8
refused "unknown option: --verbose" --cascade 3 --verbose
# A control character of an argument is escaped: the message stays one line.
refused '--period: not a number: 3\ninjected\x1b[2J' --period=$'3\ninjected\e[2J'
# A real is the whole argument: no white space before it, a line break included.
refused '--from: not a number: \n3.8' --period 3 --from $'\n3.8'
refused "--r: not from 0 to 4: 4.5" --entropy --r 4.5
refused "--entropy: takes no value: 1" --entropy=1 --r 3
# A refusal comes before any work, however much the rest would ask.
refused "unknown option: --verbose" --cascade 20 --verbose

"${program[@]}" --help >"$scratch/out" 2>"$scratch/err" || fail "--help: status $?"
grep -q "^Usage: logistic-map-locate --cascade K" "$scratch/out" || fail "--help: no usage"
[[ ! -s "$scratch/err" ]] || fail "--help: standard error not empty"

# One bound beyond the other's default: an empty table, not a refusal.
"${program[@]}" --period 2 --from 4.5 >"$scratch/out" 2>"$scratch/err" || fail "--from 4.5: status $?"
[[ "$(cat "$scratch/out")" == "# period	born	onset	superstable	doubling	word	end" ]] ||
  fail "--from 4.5: $(cat "$scratch/out")"
[[ ! -s "$scratch/err" ]] || fail "--from 4.5: standard error not empty"

if [[ -w /dev/full ]]; then
  "${program[@]}" --cascade 2 >/dev/full 2>"$scratch/err"
  status=$?
  [[ $status -eq 1 ]] || fail "write error: status $status"
  grep -q "^logistic-map-locate: write error: " "$scratch/err" || fail "write error: $(cat "$scratch/err")"
fi

[[ $failures -eq 0 ]] && echo "all passed"
exit $((failures > 0))
