#!/usr/bin/env bash
# Usage: test_command_test.sh SOURCE_DIR SCRATCH_DIR
# scripts/test's command line: --list and --help, the refusal of what is not
# a stage, and the packages it asks for, which are those of the stages it
# runs.  A copy of the script runs beside a stand-in for ensure-packages that
# records its arguments and stops the run before anything is built.
set -euo pipefail
source_dir=$1
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch/scripts"
cp "$source_dir/scripts/test" "$source_dir/scripts/test-packages" "$scratch/scripts/"
cat >"$scratch/scripts/ensure-packages" <<EOF
#!/bin/sh
printf '%s\n' "\$@" >"$scratch/asked"
exit 1
EOF
chmod +x "$scratch/scripts/ensure-packages"
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

stages="test sanitize soft aarch64 armhf s390x i686 windows fuzz"
listed=$(bash "$scratch/scripts/test" --list | awk '{print $1}' | tr '\n' ' ')
[[ $listed == "$stages " ]] || fail "--list names '$listed', not '$stages'"
bash "$scratch/scripts/test" --help | head -n 1 | grep -q '^Usage: scripts/test \[STAGE\.\.\.\]$' ||
  fail "--help does not start with the usage line"

# Refused: one line on standard error, nothing on standard output, status 2.
for arguments in "bogus" "test bogus" "--bogus" "Test"; do
  status=0
  # shellcheck disable=SC2086  # the words of the case
  bash "$scratch/scripts/test" $arguments >"$scratch/out" 2>"$scratch/err" || status=$?
  if ((status != 2)) || [[ -s $scratch/out ]] || (($(wc -l <"$scratch/err") != 1)) ||
     ! grep -q '^test: ' "$scratch/err"; then
    fail "'$arguments': status $status, stdout '$(cat "$scratch/out")', stderr '$(cat "$scratch/err")'"
  fi
  [[ ! -e $scratch/asked ]] || fail "'$arguments' asked for packages"
  rm -f "$scratch/asked"
done

every=$(awk '!/^#/ && NF {print $1}' "$source_dir/scripts/test-packages" | sort | tr '\n' ' ')
# ARGUMENTS | packages it must ask for | packages it must not ask for
cases=(
  "|$every|"
  "i686|cmake python3 googletest qemu-user g++-i686-linux-gnu|chromium clang g++-aarch64-linux-gnu wine64 libgtest-dev"
  "windows|g++-mingw-w64-x86-64-posix wine64 libz-mingw-w64-dev libgtest-dev googletest|qemu-user clang"
  "sanitize fuzz|clang libclang-rt-14-dev gnuplot-nox libgtest-dev|qemu-user pybind11-dev chromium googletest"
  "soft|pybind11-dev python3-pytest gnuplot-nox libgtest-dev|chromium slurm-wlm libbenchmark-dev clang"
  "test|chromium slurm-wlm munge libbenchmark-dev python3-cram lintian|qemu-user clang wine64"
)
for case in "${cases[@]}"; do
  IFS='|' read -r arguments wanted unwanted <<<"$case"
  status=0
  # shellcheck disable=SC2086  # the words of the case
  bash "$scratch/scripts/test" $arguments >/dev/null 2>&1 || status=$?
  if [[ ! -e $scratch/asked ]]; then
    fail "'$arguments': ensure-packages was not run (status $status)"
    continue
  fi
  asked=" $(tr '\n' ' ' <"$scratch/asked")"
  rm -f "$scratch/asked"
  ((status != 0)) || fail "'$arguments' went on after ensure-packages failed"
  for package in $wanted; do
    [[ $asked == *" $package "* ]] || fail "'$arguments' does not ask for $package:$asked"
  done
  for package in $unwanted; do
    [[ $asked != *" $package "* ]] || fail "'$arguments' asks for $package"
  done
done
((failures == 0))
