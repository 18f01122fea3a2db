"""Ctrl-C at a terminal reaches a script and the program it runs, in either
order and at moments apart.  This sends the stop signal to the program
first, then to the script at many moments around the program's end, and
reports each run that did not end with status 0 and nothing of its process
group left.

Usage: interrupt_moments.py SIGNAL PROGRAM ATTEMPTS SECONDS COMMAND...

COMMAND is ready once it prints a line; its program is its child whose
executable is named PROGRAM.  A
few runs time how long the program takes to end after the signal; the
attempts then spread the script's signal from at once to past that end,
ATTEMPTS of them at most, and no more once SECONDS have passed.  The
status is the number of runs that failed (at most 100); what went wrong in
each goes to standard error.
"""

import os
import select
import signal
import subprocess
import sys
import tempfile
import time

from signal_moments import STOP_SECONDS, launched, stopped_status

READY_SECONDS = 600  # a first start may build the programs


def started(command, name):
    """The command, ready, and the process of its program."""
    with tempfile.TemporaryFile() as errors:
        process = launched(command, errors, stdout=subprocess.PIPE)
        ready, _, _ = select.select([process.stdout], [], [], READY_SECONDS)
        line = process.stdout.readline() if ready else b""
        if not line:
            os.killpg(process.pid, signal.SIGKILL)
            status = process.wait()
            errors.seek(0)
            raise SystemExit(f"not ready: status {status}, standard error {errors.read()!r}")
    with open(f"/proc/{process.pid}/task/{process.pid}/children") as children:
        program, = (pid for pid in map(int, children.read().split())
                    if os.path.basename(os.readlink(f"/proc/{pid}/exe")) == name)
    return process, program


def ended(pid):
    """True once pid has exited, reaped or not."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] in ("Z", "X")
    except (FileNotFoundError, ProcessLookupError):
        return True


def stop_time(command, name, signum):
    """The median time from the signal to the program's end, over three runs."""
    times = []
    for _ in range(3):
        process, program = started(command, name)
        begin = time.monotonic()
        os.kill(program, signum)
        while not ended(program):
            if time.monotonic() - begin > STOP_SECONDS:
                os.killpg(process.pid, signal.SIGKILL)
                raise SystemExit("the program did not stop")
            time.sleep(0.0001)
        times.append(time.monotonic() - begin)
        process.wait(timeout=STOP_SECONDS)
        process.stdout.close()
    return sorted(times)[1]


def attempt(command, name, signum, delay):
    process, program = started(command, name)
    os.kill(program, signum)
    time.sleep(delay)
    process.send_signal(signum)
    faults = []
    status = stopped_status(process, faults)
    process.stdout.close()
    if status != 0:
        faults.append(f"status {status}")
    return faults


def main():
    name, program, attempts, seconds = sys.argv[1:5]
    command = sys.argv[5:]
    signum = signal.Signals["SIG" + name]
    program_stop = stop_time(command, program, signum)
    step = 1.5 * program_stop / int(attempts)
    deadline = time.monotonic() + float(seconds)
    failed = tried = 0
    while tried < int(attempts) and time.monotonic() < deadline:
        delay = tried * step
        tried += 1
        faults = attempt(command, program, signum, delay)
        if faults:
            failed += 1
            print(f"SIG{name} to the script {delay * 1000:.2f} ms after the program's (which "
                  f"ends {program_stop * 1000:.2f} ms after it): {', '.join(faults)}",
                  file=sys.stderr)
    print(f"SIG{name}: {failed} of {tried} runs failed")
    sys.exit(min(failed, 100))


if __name__ == "__main__":
    main()
