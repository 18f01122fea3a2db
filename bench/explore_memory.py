#!/usr/bin/python3
"""The explorer's resident memory with clients that never read.

    explore_memory.py EXPLORE [CLIENTS [TARGET...]]

Starts EXPLORE (logistic-map-explore) on a free port, sends CLIENTS (256)
requests, 16 at a time, for the TARGETs in turn (by default the largest
frame, 16 MB of counts, and the largest /measure table an x0 of three
characters allows, 85162 rows), each client with a small receive buffer
and reading nothing but a look at its status line, then prints how many
got which status and the server's peak and current resident memory.
"""
import collections
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "explore"))
from slow_readers import ask_without_reading  # noqa: E402

explore = sys.argv[1]
clients = int(sys.argv[2]) if len(sys.argv) > 2 else 256
targets = sys.argv[3:] or ["/counts?density=2000x2000&r-count=2000&points=1&skip=0",
                           "/measure?from=3&to=4&r-count=85162&points=1&skip=0&x0=0.3&digits=21"]

server = subprocess.Popen([explore], stdout=subprocess.PIPE)
port = int(server.stdout.readline().decode().strip().rsplit(":", 1)[1].strip("/"))
requests = [f"GET {target} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n\r\n".encode()
            for target in targets]
sockets, heads = ask_without_reading("127.0.0.1", port, requests, clients)
print(dict(collections.Counter(head.split(b"\r\n", 1)[0].decode() or "closed" for head in heads)))
with open(f"/proc/{server.pid}/status") as status:
    print(" ".join(line.split(None, 1)[1].strip().replace(" ", "")
                   for line in status if line.startswith(("VmHWM", "VmRSS"))), "(peak, now)")
server.kill()
