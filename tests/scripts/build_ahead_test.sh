#!/usr/bin/env bash
# Usage: build_ahead_test.sh SOURCE_DIR SCRATCH_DIR
# scripts/test with two stages builds the second beside the first one's
# tests, at the lowest priority, and prints that build's output when its
# stage comes; a failed build ahead fails the run, and a run stopped by
# SIGTERM leaves no process of it behind.  A copy of the script runs with
# stand-ins for ensure-packages, cmake and ctest that record what they are
# asked and when.
set -euo pipefail
source_dir=$1
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch/scripts" "$scratch/bin"
cp "$source_dir/scripts/test" "$source_dir/scripts/test-packages" "$scratch/scripts/"
printf '#!/bin/sh\nexit 0\n' >"$scratch/scripts/ensure-packages"
log=$scratch/log
# The stand-ins: a line of the log for each call, with its niceness.  The
# build named by FAIL_BUILD fails, the one named by HANG_BUILD waits until it
# is killed (its process id in build-pid); the tests of the first stage wait
# for the second stage's build to start, so that they see it beside them.
cat >"$scratch/bin/cmake" <<EOF
#!/bin/bash
if [[ \$1 == --preset ]]; then
  echo "configure \$2 \$(nice)" >>"$log"
  exit 0
fi
stage=\$3
echo "build \$stage \$(nice)" >>"$log"
echo "the build of \$stage says hello"
[[ \$stage != "\${FAIL_BUILD-}" ]] || exit 1
if [[ \$stage == "\${HANG_BUILD-}" ]]; then
  echo \$\$ >"$scratch/build-pid"
  sleep 300 &
  wait
fi
exit 0
EOF
cat >"$scratch/bin/ctest" <<EOF
#!/bin/bash
stage=\$2
echo "tests \$stage \$(nice)" >>"$log"
if [[ \$stage == "\${FIRST_STAGE-}" ]]; then
  for ((k = 0; k < 1200; k++)); do
    grep -q "^build \${SECOND_STAGE} " "$log" && break
    sleep 0.05
  done
  grep -q "^build \${SECOND_STAGE} " "$log" && echo "tests \$stage saw the build" >>"$log"
fi
echo "the tests of \$stage say hello"
exit 0
EOF
chmod +x "$scratch/scripts/ensure-packages" "$scratch/bin/cmake" "$scratch/bin/ctest"
export PATH=$scratch/bin:$PATH
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}
run() {  # the script's arguments; sets status, out, err
  rm -f "$log"
  status=0
  bash "$scratch/scripts/test" "$@" >"$scratch/out" 2>"$scratch/err" || status=$?
  out=$(cat "$scratch/out")
  err=$(cat "$scratch/err")
}
base=$(nice)
# Whether the process ends within a minute: gone, or a zombie not yet reaped.
ended() {
  local k state
  for ((k = 0; k < 1200; k++)); do
    state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null || echo gone)
    [[ $state == gone || $state == Z ]] && return 0
    sleep 0.05
  done
  return 1
}

# Two stages: the second's build starts while the first's tests run, lower
# in priority than they, and its output comes before its tests'.
export FIRST_STAGE=soft SECOND_STAGE=aarch64
run soft aarch64
# The tests of the first stage and the second's build start in either order.
ahead=$((base + 19 > 19 ? 19 : base + 19))
calls=$(sed -n '1,2p' "$log"; sed -n '3,5p' "$log" | sort; sed -n '6,$p' "$log")
expected="configure soft $base
build soft $base
build aarch64 $ahead
configure aarch64 $ahead
tests soft $base
tests soft saw the build
tests aarch64 $base"
[[ $status == 0 && $calls == "$expected" ]] ||
  fail "two stages: status $status, calls:"$'\n'"$(cat "$log")"$'\n'"expected, the third to fifth sorted:"$'\n'"$expected"$'\n'"$err"
[[ $out == *"the tests of soft say hello"*"the build of aarch64 says hello"*"the tests of aarch64 say hello"* ]] ||
  fail "two stages: the build's output is not where its stage comes:"$'\n'"$out"
grep -q '^== stage aarch64: build [0-9]* s (begun beside the tests before it), tests [0-9]* s$' \
  <<<"$out" || fail "two stages: no line of the second stage's times:"$'\n'"$out"

# A build ahead that fails ends the run when its stage comes, before its
# tests, with one line on standard error.
FAIL_BUILD=aarch64 run soft aarch64
[[ $status == 1 ]] || fail "failed build ahead: status $status"
[[ $err == "test: the build of stage aarch64 failed (build/aarch64.build.log)" ]] ||
  fail "failed build ahead: standard error '$err'"
! grep -q "^tests aarch64" "$log" || fail "failed build ahead: its tests ran"

# SIGTERM while the first stage's tests run ends the build beside them.
rm -f "$log" "$scratch/build-pid"
HANG_BUILD=aarch64 bash "$scratch/scripts/test" soft aarch64 >"$scratch/out" 2>&1 &
script=$!
for ((k = 0; k < 1200; k++)); do [[ -s $scratch/build-pid ]] && break; sleep 0.05; done
if [[ ! -s $scratch/build-pid ]]; then
  fail "SIGTERM: the build ahead never started"
  kill "$script"
else
  build=$(cat "$scratch/build-pid")
  kill -TERM "$script"
  ended "$script" || fail "SIGTERM: the script still runs"
  ended "$build" || fail "SIGTERM: the build ahead still runs"
  kill -KILL "$script" 2>/dev/null || true
  wait "$script" || true
  pkill -KILL -P "$build" 2>/dev/null || true
  pkill -KILL -f "^/bin/bash $scratch/bin/cmake" 2>/dev/null || true
fi
((failures == 0))
