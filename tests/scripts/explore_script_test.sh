#!/usr/bin/env bash
# Usage: explore_script_test.sh SOURCE_DIR
# scripts/explore without a desktop: it builds build/release if needed,
# prints the explorer's address, which serves the page, and on SIGINT ends
# with the explorer, status 0.
set -euo pipefail
# Job control: the script runs in a process group of its own, as a command
# typed at a terminal does, so that SIGINT reaches it as Ctrl-C would.
set -m
source_dir=$1
out=$(mktemp)
trap 'rm -f "$out"' EXIT
env -u DISPLAY -u WAYLAND_DISPLAY "$source_dir/scripts/explore" >"$out" 2>/dev/null &
script=$!
address=""
for _ in $(seq 600); do
  address=$(head -n 1 "$out")
  [[ -n $address ]] && break
  sleep 0.5
done
[[ $address =~ ^http://127\.0\.0\.1:([0-9]+)/$ ]] || {
  echo "FAILED: scripts/explore printed '$address', not the explorer's address"
  kill -- "-$script"
  exit 1
}
port=${BASH_REMATCH[1]}
exec 3<>"/dev/tcp/127.0.0.1/$port"
printf 'GET / HTTP/1.1\r\nHost: 127.0.0.1:%s\r\n\r\n' "$port" >&3
status_line=$(head -n 1 <&3)
exec 3<&-
[[ $status_line == $'HTTP/1.1 200 OK\r' ]] || {
  echo "FAILED: the page was answered with '$status_line'"
  kill -- "-$script"
  exit 1
}
kill -INT -- "-$script"
status=0
wait "$script" || status=$?
if [[ $status != 0 ]] || pgrep -g "$script" >/dev/null; then
  echo "FAILED: after SIGINT, status $status, or the explorer still runs"
  exit 1
fi

# --help: the explorer's usage on standard output, status 0, as the explorer gives it.
help_status=0
help=$("$source_dir/scripts/explore" --help 2>/dev/null) || help_status=$?
expected=$("$source_dir/build/release/logistic-map-explore" --help)
if [[ $help_status != 0 || $help != "$expected" ]]; then
  echo "FAILED: scripts/explore --help: status $help_status, printed '$help'"
  exit 1
fi

# Ctrl-C reaches the explorer and the script in either order, moments apart:
# the explorer's signal first, then the script's at many moments around the
# explorer's end, the explorer's status (0) the script's every time.  SIGTERM
# alike, as when a job manager stops the whole group.
for case in "INT 60" "TERM 30"; do
  read -r signal attempts <<<"$case"
  if ! moments=$(env -u DISPLAY -u WAYLAND_DISPLAY python3 "$(dirname "$0")/interrupt_moments.py" \
    "$signal" logistic-map-explore "$attempts" 120 "$source_dir/scripts/explore" 2>&1); then
    echo "FAILED: SIG$signal to the script around the explorer's end: $moments"
    exit 1
  fi
done
