#!/usr/bin/python3
"""Peak resident memory of the sweep's --measure against --points.

    measure_memory.py SWEEP [R ...]

Runs SWEEP (logistic-map-sweep) with --measure on one r at a time (3.5 and
3.9 unless given), 1000 steps skipped, for 10^6, 10^7 and 10^8 points, and
prints for each its peak resident memory and its time, by GNU time's %M and
%e (a fork's own maximum resident set would count the Python it was forked
from).
"""
import subprocess
import sys

sweep = sys.argv[1]
rs = sys.argv[2:] or ["3.5", "3.9"]
print("r\tpoints\tpeak resident KiB\tseconds")
for r in rs:
    for points in (10**6, 10**7, 10**8):
        run = subprocess.run(["/usr/bin/time", "-f", "%M %e", sweep, "--r", r, "--skip", "1000",
                              "--points", str(points), "--measure", "--threads", "1"],
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if run.returncode != 0:
            sys.exit(f"measure_memory.py: {sweep} ended with status {run.returncode}")
        kib, seconds = run.stderr.split()[-2:]
        print(f"{r}\t{points}\t{kib}\t{seconds}")
