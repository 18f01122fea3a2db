"""Sends a stop signal to a command at many moments around the start of its
child, and reports each run that did not end as a stopped command must: by
that signal, without a word on standard error, and with nothing of its
process group left behind.

Usage: signal_moments.py SIGNAL STARTED FOLDER ATTEMPTS SECONDS COMMAND...

The child writes the file STARTED as it starts.  A few runs without a
signal time that start; the attempts then spread their signals over the
moments from the command's own launch to just after the child's start,
ATTEMPTS of them at most, and no more once SECONDS have passed: in an order
where the first attempts already cover the whole span, so that a slow
machine that tries fewer still tries every part of it.  The status is the
number of runs that failed (at most 100); their moments go to standard
error.  FOLDER, where the command writes, must be left empty by each run.
"""

import os
import signal
import subprocess
import sys
import tempfile
import time

# A stopped command ends at once; this is for two busy processors.
STOP_SECONDS = 60
# The moments tried end this long after the child's start as timed.
LATEST = 0.002
# Each attempt's place in the span: the fractional parts of its index times
# the golden ratio, which stay evenly spread over any first few.
GOLDEN = (5 ** 0.5 - 1) / 2


def launched(command, errors, stdout=subprocess.DEVNULL):
    """The command in a process group of its own, with SIGINT at its default
    action even under a shell that started this one in the background."""
    return subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=stdout,
                            stderr=errors, process_group=0,
                            preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL))


def left_running(group):
    """The processes of the group still running, once its leader has been
    waited for; an orphan that has ended but is not yet reaped is not one."""
    left = []
    for entry in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except (FileNotFoundError, ProcessLookupError):
            continue
        if fields[2] == str(group) and fields[0] not in ("Z", "X"):
            left.append(int(entry))
    return left


def stopped_status(process, faults):
    """The status of the process told to stop; faults gets what went wrong,
    and what of its group is still there is killed."""
    try:
        status = process.wait(timeout=STOP_SECONDS)
    except subprocess.TimeoutExpired:
        faults.append(f"still running {STOP_SECONDS} s after the signal")
        os.killpg(process.pid, signal.SIGKILL)
        status = process.wait()
    if left_running(process.pid):
        faults.append("a process of its group was left running")
        os.killpg(process.pid, signal.SIGKILL)
    return status


def start_time(command, started, folder):
    """The median time from the launch to the child's start, over three runs."""
    times = []
    for _ in range(3):
        if os.path.exists(started):
            os.remove(started)
        begin = time.monotonic()
        process = launched(command, subprocess.DEVNULL)
        deadline = begin + 120
        while not os.path.exists(started):
            if time.monotonic() > deadline or process.poll() is not None:
                os.killpg(process.pid, signal.SIGKILL)
                raise SystemExit(f"the child did not start: status {process.wait()}")
            time.sleep(0.0002)
        times.append(time.monotonic() - begin)
        os.killpg(process.pid, signal.SIGTERM)
        process.wait()
        for name in os.listdir(folder):
            os.remove(os.path.join(folder, name))
    return sorted(times)[1]


def attempt(command, signum, delay, errors, folder):
    """What went wrong when signum came delay seconds after the launch."""
    errors.seek(0)
    errors.truncate()
    process = launched(command, errors)
    time.sleep(delay)
    process.send_signal(signum)
    faults = []
    status = stopped_status(process, faults)
    errors.seek(0)
    written = errors.read()
    if status != -signum:
        faults.append(f"status {status}")
    if written:
        faults.append(f"standard error {written!r}")
    left = os.listdir(folder)
    if left:
        faults.append(f"left {' '.join(sorted(left))}")
        for name in left:
            os.remove(os.path.join(folder, name))
    return faults


def main():
    name, started, folder, attempts, seconds = sys.argv[1:6]
    command = sys.argv[6:]
    signum = signal.Signals["SIG" + name]
    child_start = start_time(command, started, folder)
    span = child_start + LATEST
    deadline = time.monotonic() + float(seconds)
    failed = tried = 0
    with tempfile.TemporaryFile("w+") as errors:
        while tried < int(attempts) and time.monotonic() < deadline:
            delay = span * (tried * GOLDEN % 1)
            tried += 1
            faults = attempt(command, signum, delay, errors, folder)
            if faults:
                failed += 1
                print(f"SIG{name} {delay * 1000:.2f} ms after the launch (the child starts at "
                      f"{child_start * 1000:.2f} ms): {', '.join(faults)}", file=sys.stderr)
    print(f"SIG{name}: {failed} of {tried} runs failed")
    sys.exit(min(failed, 100))


if __name__ == "__main__":
    main()
