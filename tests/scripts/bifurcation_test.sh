#!/usr/bin/env bash
# scripts/bifurcation with the sweep program against single runs of the
# program: the rows of small grids, the options refused before any sweep,
# sweeps that fail, and the two pictures.
#   bifurcation_test.sh SCRIPT PROGRAM SWEEP
set -uo pipefail
script=$1 program=$2 sweep=$3
tests=$(dirname "$0")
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

# One png_pixels.py answers every question about a picture: numpy and Pillow
# are imported once, not for each of some thirty.  Its pipes are there in
# command and process substitutions, not in a pipeline's subshells.
coproc pixels_server { exec /usr/bin/python3 "$tests/../support/png_pixels.py" serve; }
pixels() {
  local IFS=$'\t' line
  printf '%s\n' "$*" >&"${pixels_server[1]}"
  while IFS= read -r line <&"${pixels_server[0]}"; do
    if [[ $line == $'\x1f'* ]]; then
      return "${line:1}"
    fi
    printf '%s\n' "$line"
  done
  echo "png_pixels.py ended before its answer" >&2
  return 1
}

is_png() {
  [[ $(head -c 8 "$1" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]]
}

# Each case: the options, the r values they must give (exact text), then x0,
# the first n and the count of n.
grids=(
  "--from 2.5 --to 3.9 --steps 3 --x0 .5 --skip 0 --points 3|2.5 3.2 3.9|.5|0|3"
  "--from 3 --to 4 --steps 4 --x0 0.3 --skip 998 --points 2 --threads 1|3 3.33 3.66 4|0.3|998|2"
  "--from=-0.5 --to=0.25 --steps=4 --x0=0.7e0 --skip=5 --points=1|-0.5 -0.25 0 0.25|0.7e0|5|1"
  "--from 3.7 --to 3.7 --steps 1 --x0 0.5 --skip 100 --points 1|3.7|0.5|100|1"
  "--from 3.56995 --to 3.57 --steps 3 --x0 0.5 --skip 7 --points 2 --threads=3|3.56995 3.569975 3.57|0.5|7|2"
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
  if ! LOGISTIC_MAP_SWEEP=$sweep "$script" "${args[@]}" --table "$work/grid.tsv" --out "$work/grid" 2>"$work/err"; then
    fail_case "$options: failed: $(cat "$work/err")"
  elif ! diff -u "$expected" "$work/grid.tsv" >&2; then
    fail_case "$options: rows differ from single runs"
  elif ! is_png "$work/grid.png"; then
    fail_case "$options: no PNG image"
  fi
done

# A sweep that only records that it was started.
recorder=$work/recorder
printf '#!/bin/sh\necho started >>"%s"\n' "$work/started" >"$recorder"
chmod +x "$recorder"

# Each case: the sweep, the options, then the message that must be the whole
# standard error.  The recorder stands for the sweep where the script alone
# refuses; the sweep's own refusals must reach the user as they are.
refused=(
  "$recorder|--colour red|bifurcation: unknown option: --colour"
  "$recorder|--shard 1/2|bifurcation: unknown option: --shard"
  "$recorder|3.5|bifurcation: unknown option: 3.5"
  "$recorder|--steps|bifurcation: --steps: missing argument"
  "$recorder|--picture|bifurcation: --picture: missing argument"
  "$recorder|--picture lines|bifurcation: --picture: not auto, dots or density: lines"
  "$recorder|--format jpeg|bifurcation: --format: not png, pdf or svg: jpeg"
  "$recorder|--from 3 --to 3 --steps 1 --picture density|bifurcation: --picture density: needs two different values of r, not --from 3 --to 3"
  "$recorder|--from 3.9 --to 3.90 --steps 3 --picture density|bifurcation: --picture density: needs two different values of r, not --from 3.9 --to 3.90"
  "$recorder|--x-from 0.4|bifurcation: --x-from, --x-to: the one needs the other"
  "$recorder|--x-from 0.4 --x-to 1;quit|bifurcation: --x-to: not a number: 1;quit"
  "$recorder|--x-from 0.5 --x-to 0.50|bifurcation: --x-to is not above --x-from: 0.50 <= 0.5"
  "$recorder|--lyapunov=yes|bifurcation: unknown option: --lyapunov=yes"
  "$recorder|--mark lines|bifurcation: --mark: not cascade, windows or cascade,windows: lines"
  "$recorder|--mark windows,windows|bifurcation: --mark: not cascade, windows or cascade,windows: windows,windows"
  "$recorder|--mark cascade --mark-period 5|bifurcation: --mark-period: only with --mark windows"
  "$recorder|--mark windows --mark-period 2|bifurcation: --mark-period: not a period from 3 to 16: 2"
  "$recorder|--mark cascade,windows --mark-period 17|bifurcation: --mark-period: not a period from 3 to 16: 17"
  "$recorder|--size 3.4x2.6|bifurcation: --size: not whole pixels: 3.4x2.6"
  "$recorder|--size 3.4x2.6in|bifurcation: --size: a PNG's size is in pixels, without a unit: 3.4x2.6in"
  "$recorder|--format pdf --size 1200x900|bifurcation: --size: a PDF's size needs a unit, in, cm or pt: 1200x900"
  "$recorder|--format svg --size 3.4x2.6mm|bifurcation: --size: not WIDTHxHEIGHT, in pixels or with in, cm or pt: 3.4x2.6mm"
  "$recorder|--format svg --size 3.4in|bifurcation: --size: not WIDTHxHEIGHT, in pixels or with in, cm or pt: 3.4in"
  "$recorder|--format svg --size 1200.5x900|bifurcation: --size: not whole pixels: 1200.5x900"
  "$recorder|--format pdf --size 1x1in|bifurcation: --size: too small for the plot and its labels: 1x1in"
  "$recorder|--size 210x300|bifurcation: --size: too small for the plot and its labels: 210x300"
  "$recorder|--size 300x135|bifurcation: --size: too small for the plot and its labels: 300x135"
  "$recorder|--format pdf --font-size 0|bifurcation: --font-size: not a size in points from 1 to 72: 0"
  "$recorder|--font-size 8pt|bifurcation: --font-size: not a size in points from 1 to 72: 8pt"
  "$recorder|--format pdf --font-size 40|bifurcation: --font-size: too large for the page: 40"
  "$recorder|--title|bifurcation: --title: missing argument"
  "$recorder|--xlabel a"$'\e'"[2J|bifurcation: --xlabel: a control character in the text: a\\x1b[2J"
  "$recorder|--colorbar-label a"$'\x7f'"b|bifurcation: --colorbar-label: a control character in the text: a\\x7fb"
  "$recorder|--table $work/missing/t.tsv|bifurcation: --table: cannot write in $work/missing"
  "$recorder|--table bifurcation.png|bifurcation: --table: the same file as another output: bifurcation.png"
  "$recorder|--measure-points 500|bifurcation: --measure-points: only with --lyapunov"
  "$recorder|--lyapunov --measure-points 0|bifurcation: --measure-points: not from 1 to 2147483647: 0"
  "$recorder|--lyapunov --measure-points=1e3|bifurcation: --measure-points: not a number: 1e3"
  "$recorder|--out $work/missing/diagram|bifurcation: --out: cannot write in $work/missing"
  "$recorder|--out $work/|bifurcation: --out: no file name: $work/"
  "$recorder|--x-from 0.4 --x-to 1"$'\e'"[2Jquit|bifurcation: --x-to: not a number: 1\\x1b[2Jquit"
  "$sweep|--from abc|logistic-map-sweep: --from: not a number: abc"
  "$sweep|--to 4e0|logistic-map-sweep: --to: not a number: 4e0"
  "$sweep|--from 3..5|logistic-map-sweep: --from: not a number: 3..5"
  "$sweep|--steps 0|logistic-map-sweep: --steps: not from 1 to 2147483647: 0"
  "$sweep|--steps 1.5|logistic-map-sweep: --steps: not a number: 1.5"
  "$sweep|--points 0|logistic-map-sweep: --points: not from 1 to 2147483647: 0"
  "$sweep|--threads 0|logistic-map-sweep: --threads: not from 1 to 2147483647: 0"
  "$sweep|--threads=|logistic-map-sweep: --threads: not a number: "
  "$sweep|--skip -1|logistic-map-sweep: --skip: not a number: -1"
  "$sweep|--skip 9223372036854775808|logistic-map-sweep: --skip: not from 0 to 9223372036854775807: 9223372036854775808"
  "$sweep|--skip 9223372036854775807 --points 2|logistic-map-sweep: --skip, --points: step counts beyond 9223372036854775807"
  "$sweep|--x0 abc|logistic-map-sweep: --x0: not a number: abc"
  "$sweep|--x0 0x10|logistic-map-sweep: --x0: not a number: 0x10"
  "$sweep|--x0 1e99999|logistic-map-sweep: --x0: out of range: 1e99999"
  "$sweep|--from 3 --to 2.9|logistic-map-sweep: --to is below --from: 2.9 < 3"
  "$sweep|--from 3 --to 4 --steps 1|logistic-map-sweep: --steps 1 gives one value of r: --to must equal --from"
  "$sweep|--r 3.9 --from 3|logistic-map-sweep: --r, --from: not both"
  "$sweep|--from 1.2345678901234567890123456789012345 --to 4 --steps 10000|logistic-map-sweep: --from, --to: too many digits"
)
for case in "${refused[@]}"; do
  IFS='|' read -r stub options message <<<"$case"
  read -ra args <<<"$options"
  rm -f "$work/started" "$work"/bifurcation.*
  (cd "$work" && LOGISTIC_MAP_SWEEP=$stub "$script" "${args[@]}" >"$work/out" 2>"$work/err")
  status=$?
  if ((status == 0)); then
    fail_case "$options: accepted"
  elif [[ $(cat "$work/err") != "$message" || -s $work/out ]]; then
    fail_case "$options: standard error '$(cat "$work/err")', expected '$message'"
  elif [[ -e $work/started ]]; then
    fail_case "$options: the sweep was started"
  elif compgen -G "$work/bifurcation.*" >/dev/null; then
    fail_case "$options: left $(cd "$work" && echo bifurcation.*)"
  fi
done

# A label is one line of gnuplot's commands: a line break in it is refused
# before any work, as the table above cannot hold it.
for option in --title --ylabel; do
  rm -f "$work/started"
  (cd "$work" && LOGISTIC_MAP_SWEEP=$recorder "$script" "$option" $'r\nset output "x"' >"$work/out" 2>"$work/err")
  status=$?
  if ((status == 0)) || [[ $(cat "$work/err") != "bifurcation: $option: a control character in the text: r\\nset output \"x\"" ]]; then
    fail_case "$option with a line break: status $status, standard error '$(cat "$work/err")'"
  elif [[ -e $work/started || -e $work/x ]]; then
    fail_case "$option with a line break: the sweep was started"
  fi
done

# Sweeps that fail after writing part of the table, fail without a word, or
# are not there; the real one when its output is cut short by a file size limit.
partial=$work/partial
printf '#!/bin/sh\nprintf "# r\\tx0\\tn\\tx(n)\\n3\\t0.3\\t1000\\t0.5\\n"\n' >"$partial"
printf 'echo "logistic-map-sweep: lost its way" >&2\nexit 3\n' >>"$partial"
chmod +x "$partial"

killed=$work/killed
printf '#!/bin/sh\nkill -KILL $$\n' >"$killed"
chmod +x "$killed"

# Each case: the sweep, the options, then the whole standard error.
failing=(
  "$killed|--steps 3|bifurcation: $killed was ended by SIGKILL"
  "$partial|--steps 3|logistic-map-sweep: lost its way"
  "false|--steps 3|bifurcation: $(type -P false) failed with status 1"
  "$work/none|--steps 3|bifurcation: LOGISTIC_MAP_SWEEP: not an executable file: $work/none"
  "$sweep|--steps 2000 --points 100|logistic-map-sweep: write error: File too large"
)
for case in "${failing[@]}"; do
  IFS='|' read -r stub options expected <<<"$case"
  read -ra args <<<"$options"
  rm -f "$work"/grid.*
  # A write beyond 64 KiB fails with EFBIG instead of killing the writer.
  (trap '' XFSZ && ulimit -f 64 &&
    LOGISTIC_MAP_SWEEP=$stub "$script" "${args[@]}" --out "$work/grid" >"$work/out" 2>"$work/err")
  status=$?
  if ((status == 0)); then
    fail_case "$stub $options: succeeded"
  elif [[ $(cat "$work/err") != "$expected" ]]; then
    fail_case "$stub $options: standard error '$(cat "$work/err")', expected '$expected'"
  elif compgen -G "$work/grid.*" >/dev/null || compgen -G "$work/.bifurcation-*" >/dev/null; then
    fail_case "$stub $options: left $(cd "$work" && echo grid.* .bifurcation-*) despite the failure"
  fi
done

# The number of distinct colours of an image, if all are grey.
grey_levels() {
  local count kind
  read -r count kind < <(pixels colours "$1") && [[ $kind == grey ]] && echo "$count"
}

# Each case: the options, then the picture they must draw.  The dots picture
# has black, white and a few greys of its lettering; the density picture
# shades points in many more.
pictures=(
  "|dots"
  "--from 3.82 --to 3.86 --steps 400 --points 500|dots"
  "--from 3.82 --to 3.86 --steps 400 --points 501|density"
  "--from 3.82 --to 3.86 --steps 400 --points 501 --picture dots|dots"
  "--from 3.5 --to 4 --steps 200 --points 200 --picture density|density"
  "--from 3.7 --to 3.7 --steps 1 --points 200001|dots"
)
for case in "${pictures[@]}"; do
  IFS='|' read -r options picture <<<"$case"
  read -ra args <<<"$options"
  rm -f "$work"/picture.*
  if ! LOGISTIC_MAP_SWEEP=$sweep "$script" "${args[@]}" --out "$work/picture" 2>"$work/err"; then
    fail_case "$options: failed: $(cat "$work/err")"
    continue
  fi
  levels=$(grey_levels "$work/picture.png")
  if ! is_png "$work/picture.png" || [[ -z $levels ]]; then
    fail_case "$options: no grey PNG image"
  elif [[ $picture == dots ]] && ((levels > 16)); then
    fail_case "$options: $levels grey levels, not a dots picture"
  elif [[ $picture == density ]] && ((levels <= 32)); then
    fail_case "$options: only $levels grey levels, not a density picture"
  fi
done

# Nothing to draw: every value beyond 4 overflows.  gnuplot's complaint is
# one line, and neither output is made.
mkdir "$work/void"
LOGISTIC_MAP_SWEEP=$sweep "$script" --from 4.5 --to 5 --steps 10 --points 10 --out "$work/void/v" 2>"$work/err"
status=$?
if ((status == 0)) || [[ $(wc -l <"$work/err") != 1 || $(cat "$work/err") != "bifurcation: gnuplot: "?* ]]; then
  fail_case "nothing to draw: status $status, standard error '$(cat "$work/err")'"
elif [[ -n $(ls -A "$work/void") ]]; then
  fail_case "nothing to draw: left $(ls -A "$work/void")"
fi

# The density picture puts each point where it is: r = 3.2 (period 2) in the
# left half of the plot area, r = 3.5 (period 4) in the right, each value
# x(n) in the pixel row of its count, from x = 0 at the bottom (row 739 of the
# image) to 1 at the top (row 60), and nothing else inside the frame and its
# tics.  Within a pixel of that row, for the values the table gives.
LOGISTIC_MAP_SWEEP=$sweep "$script" --from 3.2 --to 3.5 --steps 2 --skip 1000 --points 4 \
  --picture density --table "$work/placed.tsv" --out "$work/placed" 2>"$work/err" || fail_case "placed points: $(cat "$work/err")"
for half in "3.2 110 590" "3.5 612 1090"; do
  read -r r left right <<<"$half"
  expected=$(awk -F '\t' -v r="$r" '$1 == r { print 739 - int($4 * 680) }' "$work/placed.tsv" | sort -u)
  marked=$(pixels marked-rows "$work/placed.png" "$left" "$right" 72 728)
  # Every marked row next to an expected one, and the other way round.
  misplaced=$(awk 'NR == FNR { want[$1] = 1; next }
                   { seen[$1] = 1; if (!want[$1 - 1] && !want[$1] && !want[$1 + 1]) print "marked " $1 }
                   END { for (y in want) if (!seen[y - 1] && !seen[y] && !seen[y + 1]) print "blank " y }' \
                <(echo "$expected") <(echo "$marked"))
  [[ -n $expected && -z $misplaced ]] ||
    fail_case "density picture, r = $r: rows $(paste -sd ' ' <<<"$expected") expected marked," \
      "found $(paste -sd ' ' <<<"$marked")"
done

# Any --out or --table that names a file in a folder that can be written
# works, and makes its two outputs and nothing else: names that start with
# "-", hold blanks, quotes or a line break, in relative and absolute folders.
mkdir "$work/names"
names=("-dash" "two words" "it's \"quoted\"" $'new\nline' "sub/-x" "$work/names/abs" "./dot")
for name in "${names[@]}"; do
  rm -rf "$work/names"/* "$work/names"/.[!.]*
  mkdir "$work/names/sub"
  (cd "$work/names" && LOGISTIC_MAP_SWEEP=$sweep "$script" --steps 3 --points 2 --out "$name" \
    --table "$name.tsv" >"$work/out" 2>"$work/err")
  status=$?
  path=$name
  [[ $name == /* ]] || path=$work/names/$name
  left=$(cd "$work/names" && find . -mindepth 1 ! -name sub | LC_ALL=C sort | paste -sd '|')
  expected=$(cd "$work/names" && printf '%s\n' "./${path#"$work/names/"}".tsv "./${path#"$work/names/"}".png |
    sed 's|^\./\./|./|' | LC_ALL=C sort | paste -sd '|')
  if ((status != 0)) || [[ -s $work/out || -s $work/err ]]; then
    fail_case "--out '$name': status $status, standard error '$(cat "$work/err")'"
  elif ! is_png "$path.png" || [[ $(head -n 1 "$path.tsv") != "# r"* ]]; then
    fail_case "--out '$name': no table and picture"
  elif [[ $left != "$expected" ]]; then
    fail_case "--out '$name': left '$left', expected '$expected'"
  fi
done

# An output that cannot be made is named in one line before any work, and
# what was there stays as it was: a folder where a file should be, and a
# file of another user's, not writable, in a folder anyone may write (as
# /tmp): the script runs as nobody when the test runs as root, who may write
# anything.
as_other=()
mkdir -m 1777 "$work/shared" "$work/records"
chmod 755 "$work"
other_recorder=$work/records/recorder
printf '#!/bin/sh\necho started >>"%s"\n' "$work/records/started" >"$other_recorder"
chmod 755 "$other_recorder"
if (($(id -u) == 0)); then
  as_other=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
fi
printf 'not ours\n' >"$work/shared/ro.png"
chmod 444 "$work/shared/ro.png"
mkdir "$work/shared/w.png" "$work/shared/z.tsv"
blocked=(
  "ro|ro.png: Permission denied"
  "w|w.png: Is a directory"
  "z|z.tsv: Is a directory|--table"
  "ro.png|ro.png: Permission denied|--table"
)
for case in "${blocked[@]}"; do
  IFS='|' read -r prefix message option <<<"$case"
  rm -f "$work/records/started"
  before=$(cd "$work/shared" && ls -lA --time-style=full-iso)
  target=(--out "$work/shared/$prefix")
  [[ $option != --table ]] || target=(--table "$work/shared/${message%%:*}" --out "$work/shared/p")
  "${as_other[@]}" env LOGISTIC_MAP_SWEEP="$other_recorder" "$script" "${target[@]}" \
    >"$work/out" 2>"$work/err"
  status=$?
  after=$(cd "$work/shared" && ls -lA --time-style=full-iso)
  if ((status == 0)) || [[ $(cat "$work/err") != "bifurcation: $work/shared/$message" || -s $work/out ]]; then
    fail_case "--out $prefix: status $status, standard error '$(cat "$work/err")'," \
      "$(wc -c <"$work/out") bytes on standard output"
  elif [[ -e $work/records/started ]]; then
    fail_case "--out $prefix: the sweep was started"
  elif [[ $before != "$after" || $(cat "$work/shared/ro.png") != "not ours" ]]; then
    fail_case "--out $prefix: the folder changed: $after"
  fi
done

# Whether the process is still running: an orphan that has ended stays a
# zombie, which kill -0 still finds, until init gets round to reaping it.
running() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  [[ ${stat%% *} != [ZX] ]]
}

# SIGTERM or SIGINT to the script stops the sweep it started and leaves
# nothing behind; the script ends by that signal.  The sweep here records
# its process and waits.
waiting=$work/waiting
printf '#!/bin/sh\necho $$ >"%s"\nexec sleep 600\n' "$work/sweep.pid" >"$waiting"
chmod +x "$waiting"
for signal in TERM INT; do
  rm -rf "$work/stop" "$work/sweep.pid"
  mkdir "$work/stop"
  # A background job inherits SIGINT ignored; a user's ^C reaches a script that has it.
  env --default-signal=INT LOGISTIC_MAP_SWEEP="$waiting" "$script" --out "$work/stop/s" \
    >"$work/out" 2>"$work/err" &
  started=$!
  # Deadlines, not delays: on two busy processors the start can take seconds.
  for ((k = 0; k < 12000; k++)); do
    [[ -s $work/sweep.pid ]] && break
    sleep 0.01
  done
  kill -s "$signal" "$started"
  wait "$started"
  status=$?
  sweep_pid=$(cat "$work/sweep.pid" 2>/dev/null)
  for ((k = 0; k < 6000; k++)); do
    [[ -n $sweep_pid ]] && running "$sweep_pid" || break
    sleep 0.01
  done
  if [[ -z $sweep_pid ]]; then
    fail_case "SIG$signal: the sweep never started"
  elif running "$sweep_pid"; then
    kill "$sweep_pid"
    fail_case "SIG$signal: the sweep was left running"
  elif ((status != 128 + $(kill -l "$signal"))); then
    fail_case "SIG$signal: status $status, standard error '$(cat "$work/err")'"
  elif [[ -n $(ls -A "$work/stop") || -s $work/out || -s $work/err ]]; then
    fail_case "SIG$signal: left '$(ls -A "$work/stop")', standard error '$(cat "$work/err")'"
  fi
done

# Stopped while it builds the sweep (none named, none beside it), the script
# stops the whole build, not only the shell script that runs it: here a copy
# of the script in a checkout whose build starts a process and waits for it.
mkdir -p "$work/checkout/scripts"
cp "$script" "$work/checkout/scripts/bifurcation"
printf '#!/bin/sh\nsleep 600 &\necho $! >"%s"\nwait\n' "$work/build.pid" >"$work/checkout/scripts/build-release"
chmod +x "$work/checkout/scripts/build-release"
for signal in TERM INT; do
  rm -rf "$work/stop" "$work/build.pid"
  mkdir "$work/stop"
  env -u LOGISTIC_MAP_SWEEP --default-signal=INT "$work/checkout/scripts/bifurcation" \
    --out "$work/stop/b" >"$work/out" 2>"$work/err" &
  started=$!
  for ((k = 0; k < 12000; k++)); do
    [[ -s $work/build.pid ]] && break
    sleep 0.01
  done
  kill -s "$signal" "$started"
  wait "$started"
  status=$?
  build_pid=$(cat "$work/build.pid" 2>/dev/null)
  for ((k = 0; k < 6000; k++)); do
    [[ -n $build_pid ]] && running "$build_pid" || break
    sleep 0.01
  done
  if [[ -z $build_pid ]]; then
    fail_case "SIG$signal during the build: the build never started"
  elif running "$build_pid"; then
    kill "$build_pid"
    fail_case "SIG$signal during the build: the build's process was left running"
  elif ((status != 128 + $(kill -l "$signal"))); then
    fail_case "SIG$signal during the build: status $status, standard error '$(cat "$work/err")'"
  elif [[ -n $(ls -A "$work/stop") || -s $work/out || -s $work/err ]]; then
    fail_case "SIG$signal during the build: left '$(ls -A "$work/stop")', standard error '$(cat "$work/err")'"
  fi
done

# A stop signal at any moment up to the sweep's start stops the sweep too:
# from the script's launch, while Python itself starts, to just after the
# sweep's start, each run must end by the signal, with no word, no process
# of its group left running and no file left.  A large environment
# lengthens the exec, when the sweep is forked but not yet in the hands of
# the code that stops it.
started_sweep=$work/started-sweep
printf '#!/bin/sh\n: >"%s"\nexec sleep 600\n' "$work/sweep.started" >"$started_sweep"
chmod +x "$started_sweep"
padding=()
for ((k = 0; k < 18 && (k + 2) * 200000 < $(getconf ARG_MAX); k++)); do
  padding+=("PADDING_$k=$(printf '%0100000d' 0)")
done
rm -rf "$work/moments"
mkdir "$work/moments"
for case in "TERM 120" "INT 60"; do
  read -r signal attempts <<<"$case"
  env "${padding[@]}" LOGISTIC_MAP_SWEEP="$started_sweep" python3 "$tests/signal_moments.py" \
    "$signal" "$work/sweep.started" "$work/moments" "$attempts" 60 \
    "$script" --out "$work/moments/m" >"$work/out" 2>"$work/err" ||
    fail_case "SIG$signal around the sweep's start: $(cat "$work/out" "$work/err")"
done

# One r, listed once or several times, draws dots, without a word from
# gnuplot, however many its points.
for options in "--from 3.9 --to 3.9 --steps 3 --points 70000" "--from 3.7 --to 3.7 --steps 1"; do
  read -ra args <<<"$options"
  rm -f "$work"/one.*
  LOGISTIC_MAP_SWEEP=$sweep "$script" "${args[@]}" --out "$work/one" >"$work/out" 2>"$work/err"
  status=$?
  levels=$(grey_levels "$work/one.png")
  if ((status != 0)) || [[ -s $work/out || -s $work/err ]]; then
    fail_case "$options: status $status, standard error '$(cat "$work/err")'"
  elif [[ -z $levels ]] || ((levels > 16)); then
    fail_case "$options: not a dots picture ($levels grey levels)"
  fi
done

# The density picture is the counts: each cell of the sweep's matrix a block
# of whole pixels inside the border, white where it counts nothing and grey
# elsewhere, the edges included: one pixel a cell for 1000 columns or more,
# wider cells for fewer r, and a window of x.  Each case: the options, the
# sweep's --density, the cell width.
density_pictures=(
  "--from 2.8 --to 4 --steps 1500 --points 300|1000x680|1"
  "--from 3.2 --to 3.5 --steps 2 --points 4|2x680|500"
  "--from 3.4 --to 4 --steps 300 --points 200|300x680|3"
  "--from 3.849 --to 3.85 --steps 1000 --points 300 --x-from 0.45 --x-to 0.53|1000x680 --x-from 0.45 --x-to 0.53|1"
)
for case in "${density_pictures[@]}"; do
  IFS='|' read -r options density cell <<<"$case"
  read -ra args <<<"$options"
  read -ra matrix <<<"$density"
  rm -f "$work"/cells.*
  if ! LOGISTIC_MAP_SWEEP=$sweep "$script" "${args[@]}" --picture density --out "$work/cells" 2>"$work/err"; then
    fail_case "$options: failed: $(cat "$work/err")"
    continue
  fi
  grid=("${args[@]}")
  [[ $options != *--x-from* ]] || grid=("${args[@]:0:8}")
  "$sweep" "${grid[@]}" --density "${matrix[@]}" >"$work/cells.matrix"
  wrong=$(pixels density-cells "$work/cells.png" "$work/cells.matrix" 101 60 "$cell")
  [[ -z $wrong ]] || fail_case "$options: the picture is not the counts: $(head -n 5 <<<"$wrong")"
done

# A column of two r values is not darker than one of one: 1500 r values
# share 1000 columns, all on the same orbit of period 2 (r within 10^-7),
# so each of its two pixel rows is one grey from end to end.
LOGISTIC_MAP_SWEEP=$sweep "$script" --from 3.2 --to 3.2000001 --steps 1500 --points 200 \
  --picture density --out "$work/even" 2>"$work/err" || fail_case "even columns: $(cat "$work/err")"
shades=$(paste -sd ' ' < <(pixels row-shades "$work/even.png" 101 1101 60 740))
[[ $shades =~ ^[0-9]+\ 1\ [0-9]+\ 1$ ]] ||
  fail_case "even columns: rows and their shades '$shades', not two rows of one shade each"

# --lyapunov: the diagram above and the exponent below, on one r axis, the
# exponent as the sweep measures the same orbits from the same skip, over
# points of its own (10000 by default); the diagram still the counts when it
# is a density picture.
for case in "--from 3.4 --to 4 --r-count 300 --points 200|dots|10000" \
  "--from 3.4 --to 4 --r-count 1000 --points 300 --measure-points 700|density|700"; do
  IFS='|' read -r options picture measure_points <<<"$case"
  read -ra args <<<"$options"
  rm -f "$work"/lyapunov.*
  if ! LOGISTIC_MAP_SWEEP=$sweep "$script" "${args[@]}" --lyapunov --table "$work/lyapunov.tsv" \
    --out "$work/lyapunov" 2>"$work/err"; then
    fail_case "$options --lyapunov: failed: $(cat "$work/err")"
    continue
  fi
  read -ra grid <<<"${options% --measure-points*}"
  "$sweep" "${grid[@]}" --measure --points "$measure_points" >"$work/measure.expected"
  panel=$(wc -l < <(pixels marked-rows "$work/lyapunov.png" 100 1000 811 1111))
  if ! cmp -s "$work/measure.expected" "$work/lyapunov.measure.tsv"; then
    fail_case "$options --lyapunov: the measures are not the sweep's"
  elif [[ $(cut -f 1 "$work/lyapunov.measure.tsv" | sed 1d) != "$(cut -f 1 "$work/lyapunov.tsv" | sed 1d | uniq)" ]]; then
    fail_case "$options --lyapunov: the measures are not of the table's r values"
  elif [[ $(od -An -tu1 -j 16 -N 8 "$work/lyapunov.png" | tr -s ' ') != " 0 0 4 176 0 0 4 176" ]]; then
    fail_case "$options --lyapunov: not a picture of 1200 by 1200 pixels"
  elif ((panel < 100)); then
    fail_case "$options --lyapunov: the exponent's panel has $panel marked rows"
  elif [[ -s $work/err ]]; then
    fail_case "$options --lyapunov: standard error '$(cat "$work/err")'"
  elif [[ $picture == density ]]; then
    "$sweep" "${grid[@]}" --density 1000x680 >"$work/lyapunov.matrix"
    wrong=$(pixels density-cells "$work/lyapunov.png" "$work/lyapunov.matrix" 101 60 1)
    [[ -z $wrong ]] || fail_case "$options --lyapunov: the picture is not the counts: $(head -n 3 <<<"$wrong")"
  fi
done

# --format pdf and svg, for papers: the same outputs with the picture in the
# format its name says, by default one journal column with text of 8 points.
# The PDF's page, read back, has the size asked for and both panels drawn;
# the density in it is one embedded image, the counts cell for cell.  The SVG
# is XML with the axes as paths, its density a PNG inside it, again the
# counts, its size in the unit given (in points, or pixels without one).
density_grid=(--from 3.4 --to 4 --r-count 1000 --points 300)
"$sweep" "${density_grid[@]}" --density 1000x680 >"$work/density.matrix"

# The page's size in points, as pdfinfo reads it.
page_size() {
  pdfinfo "$1" | sed -n 's/^Page size: *\([0-9.]*\) x \([0-9.]*\) pts.*/\1 \2/p'
}

# Each case: the options, then the page in points (cairo's whole points
# below them).
pages=(
  "--lyapunov|244.8 259.2"
  "|244.8 187.2"
  "--size 8.6x6.6cm|243.8 187.1"
  "--size 500x400pt --lyapunov|500 400"
  "--size 7x5in --font-size 12|504 360"
)
for case in "${pages[@]}"; do
  IFS='|' read -r options expected <<<"$case"
  read -ra args <<<"$options"
  rm -f "$work"/vector.* "$work"/vector-*
  if ! LOGISTIC_MAP_SWEEP=$sweep "$script" "${density_grid[@]}" --picture density "${args[@]}" \
    --format pdf --out "$work/vector" 2>"$work/err"; then
    fail_case "--format pdf $options: failed: $(cat "$work/err")"
    continue
  fi
  read -r width height < <(page_size "$work/vector.pdf")
  read -r want_width want_height <<<"$expected"
  if [[ -e $work/vector.png || -e $work/vector.tsv || $(head -c 5 "$work/vector.pdf") != "%PDF-" ]]; then
    fail_case "--format pdf $options: no PDF alone in vector.pdf"
  elif ! awk -v a="$width $height" -v b="$expected" 'BEGIN { split(a, x, " "); split(b, y, " ");
      exit !(x[1] <= y[1] && y[1] - x[1] < 1 && x[2] <= y[2] && y[2] - x[2] < 1) }'; then
    fail_case "--format pdf $options: a page of $width by $height points, not $expected"
  elif ! pdfimages -png "$work/vector.pdf" "$work/vector-image" ||
    [[ $(ls "$work"/vector-image-*.png) != "$work/vector-image-000.png" ]]; then
    fail_case "--format pdf $options: not one embedded image"
  else
    wrong=$(pixels image-cells "$work/vector-image-000.png" "$work/density.matrix")
    [[ -z $wrong ]] || fail_case "--format pdf $options: the image is not the counts: $(head -n 3 <<<"$wrong")"
  fi
done

# The text has the size asked for: the height of a word of the title, from
# the top of its tallest letter to the bottom of its lowest, is that of
# DejaVu Sans (the default sans face), 1.164 times its size in points.  The
# labels are the ones given, an empty title none.
text_height='
import re, sys
words = re.findall(r"yMin=\"(-?[0-9.]+)\" xMax=\"-?[0-9.]+\" yMax=\"(-?[0-9.]+)\">([^<]*)<",
                   sys.stdin.read())
# All of it on the page.
print(" ".join("%s:%.1f" % (w, (float(b) - float(a)) / 1.164) for a, b, w in words
               if float(a) >= 0 and float(b) <= float(sys.argv[1])))
'
# (The y label stands on its side: its word is there, its height another.)
for case in "|logistic:8.0 1049,:8.0" "--font-size 10.5|logistic:10.5" \
  "--title Period-3 --xlabel growth --ylabel x_n|Period-3:8.0 growth:8.0 x_n:"; do
  IFS='|' read -r options expected <<<"$case"
  read -ra args <<<"$options"
  rm -f "$work"/text.*
  if ! LOGISTIC_MAP_SWEEP=$sweep "$script" --r-count 50 --points 50 --lyapunov "${args[@]}" --format pdf \
    --out "$work/text" 2>"$work/err"; then
    fail_case "--format pdf $options: failed: $(cat "$work/err")"
    continue
  fi
  read -r _ height < <(page_size "$work/text.pdf")
  words=$(pdftotext -bbox "$work/text.pdf" - | python3 -c "$text_height" "$height")
  for word in $expected; do
    [[ " $words " == *" $word"* ]] || fail_case "--format pdf $options: no $word in '$words'"
  done
done
LOGISTIC_MAP_SWEEP=$sweep "$script" --r-count 50 --points 50 --title '' --format pdf --out "$work/untitled" ||
  fail_case "--title '': failed"
[[ $(pdftotext "$work/untitled.pdf" - | grep -c 'logistic map') == 0 ]] || fail_case "--title '': a title"

svg_check='
import base64
import sys
import xml.etree.ElementTree as tree
svg = "{http://www.w3.org/2000/svg}"
root = tree.parse(sys.argv[1]).getroot()
images = list(root.iter(svg + "image"))
paths = list(root.iter(svg + "path"))
link = images[0].get("{http://www.w3.org/1999/xlink}href", "") if len(images) == 1 else ""
if link.startswith("data:image/png;base64,"):
    with open(sys.argv[2], "wb") as out:
        out.write(base64.b64decode(link.split(",", 1)[1]))
print(root.tag == svg + "svg", root.get("width"), root.get("height"), root.get("viewBox"),
      len(images), len(paths) > 10)
'
# Each case: the options, then the width, height and view box.
svgs=(
  "|3.4in 2.6in 0 0 245 187"
  "--size 1200x800|1200 800 0 0 1200 800"
  "--size 12x9cm|12cm 9cm 0 0 340 255"
)
for case in "${svgs[@]}"; do
  IFS='|' read -r options expected <<<"$case"
  read -ra args <<<"$options"
  rm -f "$work"/vector.*
  if ! LOGISTIC_MAP_SWEEP=$sweep "$script" "${density_grid[@]}" --picture density --format svg \
    "${args[@]}" --out "$work/vector" 2>"$work/err"; then
    fail_case "--format svg $options: failed: $(cat "$work/err")"
  elif ! checked=$(python3 -c "$svg_check" "$work/vector.svg" "$work/vector-svg.png") ||
    [[ $checked != "True $expected 1 True" ]]; then
    fail_case "--format svg $options: not an SVG of $expected with one image and the axes as paths: $checked"
  else
    wrong=$(pixels image-cells "$work/vector-svg.png" "$work/density.matrix")
    [[ -z $wrong ]] || fail_case "--format svg $options: the image is not the counts: $(head -n 3 <<<"$wrong")"
  fi
done
# A PNG of another size keeps its margins and fills the rest with the plot:
# each cell still a block of whole pixels inside the border.
LOGISTIC_MAP_SWEEP=$sweep "$script" --from 3.4 --to 4 --r-count 300 --points 200 --picture density \
  --size 800x500 --out "$work/small" 2>"$work/err" || fail_case "--size 800x500: $(cat "$work/err")"
"$sweep" --from 3.4 --to 4 --r-count 300 --points 200 --density 300x380 >"$work/small.matrix"
if [[ $(od -An -tu1 -j 16 -N 8 "$work/small.png" | tr -s ' ') != " 0 0 3 32 0 0 1 244" ]]; then
  fail_case "--size 800x500: not a picture of 800 by 500 pixels"
else
  wrong=$(pixels density-cells "$work/small.png" "$work/small.matrix" 101 60 2)
  [[ -z $wrong ]] || fail_case "--size 800x500: the picture is not the counts: $(head -n 3 <<<"$wrong")"
fi

# --mark cascade: a red line at r_1 = 3 and at r_2 = 1 + sqrt 6, in the
# column of their r within two pixels, and none left of r_1, with dots and
# with the density; the lines come from the locator beside the sweep.
for picture in "dots --r-count 200 --points 20" "density --r-count 1000 --points 300"; do
  read -ra args <<<"--from 2.9 --to 3.6 --skip 500 --picture $picture"
  rm -f "$work"/marked.*
  if ! LOGISTIC_MAP_SWEEP=$sweep "$script" "${args[@]}" --mark cascade --out "$work/marked" 2>"$work/err"; then
    fail_case "${args[*]} --mark cascade: failed: $(cat "$work/err")"
    continue
  fi
  red=$(pixels red-columns "$work/marked.png" 60 740)
  for r in 3 3.449489742783178; do
    column=$(python3 -c "print(round(101 + ($r - 2.9) / 0.7 * 999))")
    grep -qxE "$((column - 2))|$((column - 1))|$column|$((column + 1))|$((column + 2))" <<<"$red" ||
      fail_case "${args[*]} --mark cascade: no red line at r = $r (column $column): $(tr '\n' ' ' <<<"$red")"
  done
  first=$(head -n 1 <<<"$red")
  ((first >= $(python3 -c "print(round(101 + 0.1 / 0.7 * 999))") - 2)) ||
    fail_case "${args[*]} --mark cascade: a red line left of r = 3, at column $first"
  [[ ! -s $work/err ]] || fail_case "${args[*]} --mark cascade: standard error '$(cat "$work/err")'"
done

# --mark windows: a blue line at the onset of each window of period 3 to
# --mark-period that the locator beside the sweep finds in the range (here
# the window of period 3, its doublings and the windows inside it), within
# two pixels of the column of its r, and no other; below the labels.
locator=$(dirname "$sweep")/logistic-map-locate
expected_columns=$(for ((p = 3; p <= 12; p++)); do
  "$locator" --period "$p" --from 3.82 --to 3.86 --digits 17 | sed 1d | cut -f 3
done | python3 -c "import sys; print(*(round(101 + (float(r) - 3.82) / 0.04 * 999) for r in sys.stdin))")
for picture in "dots --r-count 400 --points 30" "density --r-count 1000 --points 300"; do
  read -ra args <<<"--from 3.82 --to 3.86 --picture $picture"
  rm -f "$work"/windows.*
  if ! LOGISTIC_MAP_SWEEP=$sweep "$script" "${args[@]}" --mark windows --mark-period 12 \
    --out "$work/windows" 2>"$work/err"; then
    fail_case "${args[*]} --mark windows: failed: $(cat "$work/err")"
    continue
  fi
  blue=$(paste -sd ' ' < <(pixels blue-columns "$work/windows.png" 200 740))
  placed=$(python3 -c '
import sys
want, seen = map(int, sys.argv[1].split()), list(map(int, sys.argv[2].split()))
near = lambda c, cs: any(abs(c - d) <= 2 for d in cs)
want = list(want)
print(len(want) >= 5 and all(near(c, seen) for c in want) and all(near(c, want) for c in seen))
' "$expected_columns" "$blue")
  [[ $placed == True && ! -s $work/err ]] ||
    fail_case "${args[*]} --mark windows: blue columns '$blue', the onsets at '$expected_columns'," \
      "standard error '$(cat "$work/err")'"
done

# A mark that finds nothing in the range says so, one line for each kind,
# and the picture is drawn all the same.
marks_found=(
  "--from 3.82 --to 3.86 --mark cascade,windows|bifurcation: --mark cascade: no period doubling of the cascade in r from 3.82 to 3.86"
  "--from 3.86 --to 3.9 --mark windows --mark-period 4|bifurcation: --mark windows: no window of period 3 to 4 in r from 3.86 to 3.9"
)
for case in "${marks_found[@]}"; do
  IFS='|' read -r options message <<<"$case"
  read -ra args <<<"$options"
  rm -f "$work"/unmarked.*
  LOGISTIC_MAP_SWEEP=$sweep "$script" "${args[@]}" --r-count 100 --points 20 --out "$work/unmarked" 2>"$work/err"
  status=$?
  if ((status != 0)) || [[ $(cat "$work/err") != "$message" ]] || ! is_png "$work/unmarked.png"; then
    fail_case "$options: status $status, standard error '$(cat "$work/err")', expected '$message'"
  fi
done

# The defaults that --help gives are the script's: given, they draw the same.
help=$("$script" --help)
defaults=$(sed -n '/^Defaults:/,/^$/p' <<<"$help" | tr '\n' ' ' | sed 's/^Defaults: //; s/;.*//')
read -ra args <<<"$defaults"
mkdir "$work/defaults"
# Without --table no table is left behind, in the folder or beside it.
(cd "$work/defaults" && LOGISTIC_MAP_SWEEP=$sweep "$script" 2>"$work/err") || fail_case "defaults: $(cat "$work/err")"
LOGISTIC_MAP_SWEEP=$sweep "$script" "${args[@]/#bifurcation/$work/given}" 2>"$work/err" ||
  fail_case "--help's defaults '$defaults': $(cat "$work/err")"
cmp -s "$work/defaults/bifurcation.png" "$work/given.png" ||
  fail_case "--help's defaults '$defaults' do not draw what no options do"
[[ $(ls -A "$work/defaults") == bifurcation.png ]] || fail_case "defaults: left $(ls -A "$work/defaults")"

# The checkout ignores the outputs of the defaults.
checkout=$(cd "$(dirname "$script")/.." && pwd)
if git -C "$checkout" rev-parse --git-dir >/dev/null 2>&1; then
  for output in bifurcation.tsv bifurcation.png bifurcation.measure.tsv; do
    git -C "$checkout" check-ignore -q "$output" || fail_case "git does not ignore $output in $checkout"
  done
fi

((failures == 0)) || exit 1
echo "all bifurcation cases passed"
