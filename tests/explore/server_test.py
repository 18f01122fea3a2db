#!/usr/bin/python3
"""logistic-map-explore as a process, spoken to over HTTP as a script would.

    server_test.py [--smoke] [--gzip] [--rss-limit-mib N] --sweep COMMAND... --locate COMMAND...
                   --explore COMMAND...

Each COMMAND is a program with the words before it that start it (an
emulator).  --smoke runs the few cases that show the server answers on a
cross build; the others need the native build's signals and timings.
--gzip: the build has zlib, and answers gzip-encoded when asked.
--rss-limit-mib: the resident memory the server stays under with many
clients that never read (left out under the sanitizers, whose runtime
holds memory of its own).
"""
import collections
import gzip
import http.client
import json
import os
import select
import signal
import socket
import subprocess
import sys
import threading
import time
import unittest
import urllib.parse

from slow_readers import ask_without_reading

# Read before the cases, which the smoke run leaves out.
_arguments = sys.argv[1:]
SMOKE = "--smoke" in _arguments[:_arguments.index("--sweep")]
GZIP = "--gzip" in _arguments[:_arguments.index("--sweep")]
RSS_LIMIT_MIB = None
if "--rss-limit-mib" in _arguments[:_arguments.index("--sweep")]:
    RSS_LIMIT_MIB = int(_arguments[_arguments.index("--rss-limit-mib") + 1])
_arguments = _arguments[_arguments.index("--sweep"):]
SWEEP = _arguments[1:_arguments.index("--locate")]
LOCATE = _arguments[_arguments.index("--locate") + 1:_arguments.index("--explore")]
EXPLORE = _arguments[_arguments.index("--explore") + 1:]
START_SECONDS = 120  # wine's first start makes its prefix
# How long a case waits for what it expects (work under way, work stopped, an
# exit) before it fails: on two processors shared with other tests, seconds
# can pass before the server is given any time at all.
DEADLINE_SECONDS = 120


def wait_until(condition, what, interval=0.05):
    """Polls condition() until it is true; fails naming `what` past the deadline."""
    deadline = time.monotonic() + DEADLINE_SECONDS
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(f"after {DEADLINE_SECONDS} s, still not {what}")
        time.sleep(interval)


class Server:
    """The explorer on a free port of 127.0.0.1, stopped at the end."""

    def __init__(self, *arguments, processors=None):
        # On two processors a heavy frame takes seconds, whatever the machine.
        limit = (lambda: os.sched_setaffinity(0, processors)) if processors else None
        self.process = subprocess.Popen(EXPLORE + list(arguments), stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, stdin=subprocess.DEVNULL,
                                        preexec_fn=limit)
        ready, _, _ = select.select([self.process.stdout], [], [], START_SECONDS)
        if not ready:
            self.process.kill()
            raise AssertionError("the server printed no address")
        self.url = self.process.stdout.readline().decode().strip()
        parts = urllib.parse.urlsplit(self.url)
        self.host, self.port = parts.hostname, parts.port
        if self.host is None:
            self.process.kill()
            _, err = self.process.communicate()
            raise AssertionError(f"the server printed {self.url!r}, status "
                                 f"{self.process.returncode}, on standard error {err!r}")

    def get(self, target, headers=None, timeout=60):
        status, headers, body = self.request(target, headers, timeout)
        return status, headers.get("Content-Type"), body

    def request(self, target, headers=None, timeout=60):
        """The status, the header and the body, as sent."""
        connection = http.client.HTTPConnection(self.host, self.port, timeout=timeout)
        try:
            connection.request("GET", target, headers=headers or {})
            reply = connection.getresponse()
            return reply.status, reply.headers, reply.read()
        finally:
            connection.close()

    def raw(self, data, timeout=60, half_close=False):
        """The whole reply to bytes sent as they are."""
        with socket.create_connection((self.host, self.port), timeout=timeout) as s:
            s.sendall(data)
            if half_close:
                s.shutdown(socket.SHUT_WR)
            reply = b""
            while chunk := s.recv(65536):
                reply += chunk
            return reply

    def request_line(self, target, method="GET"):
        """The request line and the Host of a request for target, the end of
        the header left to the caller."""
        return f"{method} {target} HTTP/1.1\r\nHost: {self.host}:{self.port}\r\n".encode()

    def cpu_seconds(self):
        with open(f"/proc/{self.process.pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def wait_until_idle(self):
        """Waits until the server's processor time stands still for a second."""
        quiet_since = [time.monotonic(), self.cpu_seconds()]

        def idle():
            now, spent = time.monotonic(), self.cpu_seconds()
            if spent - quiet_since[1] > 0.02:
                quiet_since[:] = [now, spent]
            return now - quiet_since[0] >= 1.0

        wait_until(idle, "idle")
        return self.cpu_seconds()

    def exit_with_usage(self):
        """Waits for the process's end: its status, its standard error and the
        processor time it spent in all."""
        result = []

        def ended():
            pid, status, usage = os.wait4(self.process.pid, os.WNOHANG)
            if pid:
                result.append((os.waitstatus_to_exitcode(status), usage))
            return bool(result)

        wait_until(ended, "ended")
        (code, usage), = result
        self.process.returncode = code
        return code, self.process.stderr.read(), usage.ru_utime + usage.ru_stime

    def peak_resident_kib(self):
        with open(f"/proc/{self.process.pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        raise AssertionError("no VmHWM")

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.communicate()


def sweep(*arguments):
    run = subprocess.run(SWEEP + list(arguments), capture_output=True, timeout=300)
    # A Windows program's standard output is text: CR LF ends its lines.
    return run.returncode, run.stdout.replace(b"\r\n", b"\n"), run.stderr.decode().strip()


def query(options):
    return urllib.parse.urlencode(options)


def as_arguments(options):
    return [f"--{name}={value}" for name, value in options]


def sweep_rows(arguments):
    """The fields of the rows that logistic-map-sweep writes for ARGUMENTS."""
    table = subprocess.run(SWEEP + arguments.split(), capture_output=True, check=True,
                           stdin=subprocess.DEVNULL).stdout.decode()
    return [line.split("\t") for line in table.splitlines() if not line.startswith("#")]


def request_line_of(size, target=b"/"):
    """A GET request line of size bytes without its line end, the target
    padded with a query that no page reads."""
    line = b"GET " + target + b"?" + b" HTTP/1.1"
    return b"GET " + target + b"?" + b"p" * (size - len(line)) + b" HTTP/1.1\r\n"


def fields_of(size, host):
    """Header fields of size bytes in all, their line ends counted: host and
    one more field that fills them up."""
    filler = size - len(host) - len(b"X-Fill: \r\n")
    return host + b"X-Fill: " + b"f" * filler + b"\r\n"


class ServerCase(unittest.TestCase):
    def setUp(self):
        self.server = Server()

    def tearDown(self):
        self.server.stop()


class Answers(ServerCase):
    def test_serves_the_page_and_its_files(self):
        status, kind, body = self.server.get("/")
        self.assertEqual((200, "text/html; charset=utf-8"), (status, kind))
        self.assertIn(b'<script src="/explorer.js"', body)
        for path, expected in [("/explorer.js", "text/javascript"), ("/explorer.css", "text/css")]:
            status, kind, _ = self.server.get(path)
            self.assertEqual(200, status)
            self.assertTrue(kind.startswith(expected), kind)
        status, _, body = self.server.get("/nothing-here")
        self.assertEqual((404, b"no such page: /nothing-here\n"), (status, body))

    def test_density_is_the_sweeps_bytes(self):
        cases = [
            [("from", "3.5"), ("to", "4"), ("r-count", "40"), ("skip", "200"), ("points", "50"),
             ("density", "16x10")],
            [("from", "3.5699456718"), ("to", "3.569945671800000001"), ("steps", "7"),
             ("points", "30"), ("x0", "0.25"), ("density", "7x5")],
            [("density", "3x2"), ("steps", "9"), ("points", "7")],
            [("from", "3.6"), ("to", "3.7"), ("r-count", "50"), ("points", "300"),
             ("density", "10x20"), ("x-from", "0.3"), ("x-to", "0.95")],
        ]
        for options in cases:
            status, kind, body = self.server.get("/density?" + query(options))
            code, expected, _ = sweep(*as_arguments(options))
            self.assertEqual((200, 0), (status, code))
            self.assertEqual(expected, body, options)

    def test_refuses_a_bad_value_with_the_sweeps_message(self):
        # The message is the sweep's own for the same options, its name left out.
        cases = [
            [("from", "abc")], [("to", "4.0.1")], [("from", "3.9"), ("to", "3.8")],
            [("steps", "1.5")], [("x0", "1e99999")], [("skip", "-1")], [("points", "0")],
            [("density", "10000x0")],
            [("from", "1.2345678901234567890123456789012345"), ("steps", "10000")],
            [("r-count", "0")], [("r-count", "3"), ("steps", "3")],
            [("x-from", "0.5"), ("x-to", "0.5")], [("x-from", "0.5")], [("x-to", "one")],
        ]
        for options in cases:
            with self.subTest(options=options):
                status, kind, body = self.server.get("/density?" + query(options))
                code, _, message = sweep(*as_arguments([("density", "4x4")] + options))
                self.assertEqual(1, code)
                self.assertEqual((400, "text/plain; charset=utf-8"), (status, kind))
                self.assertEqual(message.removeprefix("logistic-map-sweep: ") + "\n", body.decode())

    def test_refuses_another_hosts_name(self):
        for host in ["evil.example", f"evil.example:{self.server.port}", "127.0.0.1:1"]:
            status, _, body = self.server.get("/density?density=2x2", headers={"Host": host})
            self.assertEqual(403, status, host)
            self.assertEqual(f"not this server's address: Host {host}\n", body.decode())
        reply = self.server.raw(b"GET / HTTP/1.0\r\n\r\n")
        self.assertTrue(reply.startswith(b"HTTP/1.1 403 "), reply[:40])

    def test_refuses_a_frame_beyond_the_caps(self):
        status, _, body = self.server.get("/density?density=4000x4000")
        self.assertEqual(400, status)
        self.assertEqual(
            b"--density: 4000x4000 is 16000000 cells, more than the 4000000 a frame may have\n", body)
        status, _, body = self.server.get("/counts?r-count=5000&skip=1000000")
        self.assertEqual(400, status)
        self.assertIn(b"more than the 1000000000 a request may take", body)

    def test_a_measure_table_is_held_to_its_reckoned_size(self):
        # 197 bytes a row at most with an x0 of three characters: 85162 rows
        # and the heading's fill 16 MiB.
        target = "/measure?from=3&to=4&points=1&skip=0&x0=0.3&r-count="
        status, _, body = self.server.get(target + "85162")
        self.assertEqual(200, status)
        self.assertEqual(85163, body.count(b"\n"))
        status, _, body = self.server.get(target + "85163")
        self.assertEqual((400, b"--r-count: 85163 rows of up to 16777308 bytes, more than the "
                               b"16777216 a table may have\n"), (status, body))
        # A longer x0 leaves room for fewer rows.
        status, _, _ = self.server.get(target.replace("x0=0.3", "x0=0.30000") + "85162")
        self.assertEqual(400, status)

    def test_locate_is_the_locators_bytes(self):
        cases = [[("cascade", "6")], [("cascade", "3"), ("digits", "8")],
                 [("period", "3"), ("from", "3.8"), ("to", "3.9")],
                 [("period", "5"), ("from", "3.5"), ("to", "4"), ("digits", "12")]]
        for options in cases:
            with self.subTest(options=options):
                status, kind, body = self.server.get("/locate?" + query(options))
                run = subprocess.run(LOCATE + as_arguments(options), capture_output=True,
                                     timeout=300)
                self.assertEqual((200, "text/plain; charset=utf-8", 0),
                                 (status, kind, run.returncode))
                self.assertEqual(run.stdout.replace(b"\r\n", b"\n"), body)
        # A refusal is the locator's own message, a parameter of another program's refused.
        for options in [[("cascade", "21")], [("period", "3"), ("cascade", "2")], [("period", "x")],
                        [("period", "17")], [("period", "3"), ("from", "3.9"), ("to", "3.8")]]:
            with self.subTest(options=options):
                status, _, body = self.server.get("/locate?" + query(options))
                run = subprocess.run(LOCATE + as_arguments(options), capture_output=True,
                                     timeout=300)
                self.assertEqual(1, run.returncode)
                self.assertEqual((400, run.stderr.decode().strip().removeprefix(
                    "logistic-map-locate: ") + "\n"), (status, body.decode()))
        status, _, body = self.server.get("/locate?cascade=3&points=5")
        self.assertEqual((400, b"unknown parameter: points\n"), (status, body))

    def test_orbit_has_its_values_and_measures(self):
        status, kind, body = self.server.get("/orbit?r=3.5&x0=0.3&skip=1000&points=16")
        self.assertEqual((200, "application/json"), (status, kind))
        orbit = json.loads(body)
        self.assertEqual(("3.5", 4, 1000, 16), (orbit["r"], orbit["period"], orbit["skip"],
                                               len(orbit["values"])))
        status, _, body = self.server.get("/orbit?r=3.5&points=many")
        self.assertEqual((400, b"--points: not a number: many\n"), (status, body))

    def test_orbit_is_the_sweeps_for_the_same_r(self):
        # A chaotic r: any other precision or rounding in the server's threads
        # changes every digit of x(1000) on.
        query = "--r 3.9 --x0 0.3 --skip 1000 --points 8"
        status, _, body = self.server.get("/orbit?r=3.9&x0=0.3&skip=1000&points=8")
        self.assertEqual(200, status)
        orbit = json.loads(body)
        rows = sweep_rows(query + " --digits 21")
        self.assertEqual([row[3] for row in rows], orbit["values"])
        (measures,) = sweep_rows(query + " --measure")
        self.assertEqual([measures[4], measures[5], measures[6], measures[7]],
                         [str(orbit["period"]), str(orbit["cycle"]), orbit["lyapunov"],
                          orbit["multiplier"]])

    def test_malformed_requests_get_their_status_and_reason(self):
        host = f"Host: {self.server.host}:{self.server.port}\r\n".encode()
        cases = [
            (b"GET / FOOBAR/1.1\r\n" + host + b"\r\n", 400, "malformed request line: bad version"),
            (b"PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n", 505, "HTTP/2.0 is not served: HTTP/1.1 only"),
            (b"GET / HTTP/3.0\r\n" + host + b"\r\n", 505, "HTTP/3.0 is not served: HTTP/1.1 only"),
            (b"GET /a\x00b HTTP/1.1\r\n" + host + b"\r\n", 400, "malformed request line: bad target"),
            (b"GET /" + b"a" * 100_000 + b" HTTP/1.1\r\n" + host + b"\r\n", 414,
             "the request line is longer than 8192 bytes"),
            (request_line_of(8193) + host + b"\r\n", 414,
             "the request line is longer than 8192 bytes"),
            # Sent without its line end, the line is refused once it is too long.
            (request_line_of(8193)[:-2], 414, "the request line is longer than 8192 bytes"),
            (b"GET / HTTP/1.1\r\n" + host + b"X-Big: " + b"a" * 1_000_000 + b"\r\n\r\n", 431,
             "the request's header fields are larger than 8192 bytes"),
            (b"GET / HTTP/1.1\r\n" + fields_of(8193, host) + b"\r\n", 431,
             "the request's header fields are larger than 8192 bytes"),
            (b"GET / HTTP/1.1\r\n" + fields_of(8193, host), 431,
             "the request's header fields are larger than 8192 bytes"),
            (b"GET / HTTP/1.1\r\n" + host + b"Transfer-Encoding: identity\r\n\r\n", 400,
             "malformed request: Transfer-Encoding identity does not end in chunked"),
            (b"GET / HTTP/1.1\r\n" + host + b"Transfer-Encoding: chunked, gzip\r\n\r\n", 400,
             "malformed request: Transfer-Encoding chunked, gzip does not end in chunked"),
            (b"BREW / HTTP/1.1\r\n" + host + b"\r\n", 501,
             "BREW is not a method served: only GET and HEAD"),
            (b"GET /measure?r-count=10000000&points=1&skip=0&digits=21 HTTP/1.1\r\n" + host +
             b"\r\n", 400,
             "--r-count: 10000000 rows of up to 1970000197 bytes, more than the 16777216 a table "
             "may have"),
            (b"GET / HTTP/1.1\r\nNo colon\r\n\r\n", 400, "malformed request: bad field"),
            (b"GET / HTTP/1.1\r\n\r\n", 400, "an HTTP/1.1 request has one Host header, not 0"),
            (b"GET / HTTP/1.1\r\n" + host + host + b"\r\n", 400,
             "an HTTP/1.1 request has one Host header, not 2"),
            (b"POST /density HTTP/1.1\r\n" + host + b"Content-Length: 3\r\n\r\na=b", 405,
             "POST is not served: only GET and HEAD"),
            (b"DELETE / HTTP/1.1\r\n" + host + b"\r\n", 405, "DELETE is not served: only GET and HEAD"),
            (b"GET /density HTTP/1.1\r\n" + host + b"Content-Length: 3\r\n\r\na=b", 413,
             "a request here has no body"),
            (b"GET /density HTTP/1.1\r\n" + host + b"Transfer-Encoding: chunked\r\n\r\n"
             b"3\r\na=b\r\n0\r\n\r\n", 413, "a request here has no body"),
        ]
        for request, status, reason in cases:
            with self.subTest(request=request[:40], status=status):
                header, _, body = self.server.raw(request).partition(b"\r\n\r\n")
                lines = header.decode().split("\r\n")
                self.assertRegex(lines[0], f"^HTTP/1.1 {status} ")
                self.assertIn("Connection: close", lines)
                self.assertEqual(status == 405, "Allow: GET, HEAD" in lines, lines)
                self.assertEqual(reason + "\n", body.decode())

    def test_requests_at_the_limits_and_in_the_other_forms_are_served(self):
        host = f"Host: {self.server.host}:{self.server.port}\r\n".encode()
        frame = b"/density?density=2x2&r-count=2"
        absolute = f"http://{self.server.host}:{self.server.port}".encode()
        _, expected, _ = sweep("--density=2x2", "--r-count=2")
        cases = [
            # The longest line and the largest fields, each at its limit with
            # the other near its own: neither counts against the other.
            (request_line_of(8192) + host + b"\r\n", 200),
            (request_line_of(8192) + fields_of(8192, host) + b"\r\n", 200),
            (b"GET " + frame + b" HTTP/1.1\r\n" + fields_of(8192, host) + b"\r\n", 200),
            (b"GET " + absolute + frame + b" HTTP/1.1\r\n" + host + b"\r\n", 200),
            # The target's authority stands for the Host header.
            (b"GET " + absolute.upper() + frame + b" HTTP/1.1\r\nHost: evil.example\r\n\r\n",
             200),
            (b"\r\n\r\nGET " + frame + b" HTTP/1.1\r\n" + host + b"\r\n", 200),
            (b"GET " + frame + b" HTTP/1.2\r\n" + host + b"\r\n", 200),
            (b"GET " + frame + b" HTTP/1.9\r\n" + host + b"\r\n", 200),
        ]
        for request, status in cases:
            with self.subTest(request=request[:60], status=status):
                header, _, body = self.server.raw(request).partition(b"\r\n\r\n")
                self.assertRegex(header.decode().split("\r\n")[0], f"^HTTP/1.1 {status} ")
                if b"/density" in request[:80]:
                    self.assertEqual(expected, body)
        # Another host's name in the target is refused whatever the Host header.
        reply = self.server.raw(b"GET http://evil.example" + frame + b" HTTP/1.1\r\n" + host +
                                b"\r\n")
        self.assertTrue(reply.startswith(b"HTTP/1.1 403 "), reply[:40])
        self.assertTrue(reply.endswith(b"\r\n\r\nnot this server's address: Host evil.example\n"))
        # HTTP/1.2 is read as 1.1: a Host is still required.
        reply = self.server.raw(b"GET " + frame + b" HTTP/1.2\r\n\r\n")
        self.assertTrue(reply.startswith(b"HTTP/1.1 400 "), reply[:40])

    def test_head_has_the_header_of_get_without_its_body(self):
        for target in ["/", "/density?density=4x3&r-count=4&points=5"]:
            status, got, body = self.server.request(target)
            self.assertEqual(200, status)
            header, _, rest = self.server.raw(self.server.request_line(target, "HEAD") +
                                              b"\r\n").partition(b"\r\n\r\n")
            self.assertTrue(header.startswith(b"HTTP/1.1 200 "), header[:40])
            self.assertIn(f"Content-Length: {len(body)}".encode(), header.split(b"\r\n"))
            self.assertEqual(b"", rest)

    def test_refuses_requests_from_other_sites_before_any_work(self):
        own = f"http://{self.server.host}:{self.server.port}"
        refused = [
            ({"Origin": "http://evil.example"}, "Origin http://evil.example"),
            ({"Origin": "null"}, "Origin null"),
            ({"Origin": f"http://{self.server.host}:{self.server.port + 1}"},
             f"Origin http://{self.server.host}:{self.server.port + 1}"),
            ({"Origin": f"https://{self.server.host}:{self.server.port}"},
             f"Origin https://{self.server.host}:{self.server.port}"),
            ({"Sec-Fetch-Site": "cross-site"}, "Sec-Fetch-Site cross-site"),
            ({"Sec-Fetch-Site": "same-site", "Origin": own}, "Sec-Fetch-Site same-site"),
        ]
        # Seconds of work each, were it done.
        heavy = "/density?from=3.9&to=4&r-count=1200&skip=800000&points=100"
        for headers, named in refused:
            with self.subTest(headers=headers):
                status, _, body = self.server.get(heavy, headers=headers)
                self.assertEqual((403, f"refused: a request from another site ({named})\n"),
                                 (status, body.decode()))
        if not SMOKE:
            # Computed, the six would have taken some 20 processor-seconds.
            self.assertLess(self.server.wait_until_idle(), 1.0)
        for headers in [{}, {"Sec-Fetch-Site": "same-origin", "Origin": own},
                        {"Sec-Fetch-Site": "none"}]:
            with self.subTest(headers=headers):
                self.assertEqual(200, self.server.get("/density?density=2x2&r-count=2",
                                                      headers=headers)[0])

    def test_computed_answers_are_gzip_encoded_when_asked(self):
        # The page's default view.
        counts = "/counts?from=2.8&to=4&skip=1000&points=2000&x0=0.3&x-from=0&x-to=1"
        density = "/density?from=3.5&to=4&r-count=60&points=80&density=30x20"
        for target, bound in [(counts, 300_000), (density, None)]:
            with self.subTest(target=target):
                _, plain_header, plain = self.server.request(target)
                status, header, body = self.server.request(target, {"Accept-Encoding": "gzip"})
                self.assertEqual((200, None), (status, plain_header.get("Content-Encoding")))
                self.assertEqual("Accept-Encoding", header.get("Vary"))
                if GZIP:
                    self.assertEqual("gzip", header.get("Content-Encoding"))
                    self.assertEqual(plain, gzip.decompress(body))
                    if bound:
                        self.assertLess(len(body), bound)
                else:
                    self.assertEqual((None, plain), (header.get("Content-Encoding"), body))
        _, expected, _ = sweep("--from=3.5", "--to=4", "--r-count=60", "--points=80",
                               "--density=30x20")
        self.assertEqual(expected, self.server.get(density)[2])


@unittest.skipIf(SMOKE, "native only")
class Load(ServerCase):
    # Chaotic orbits, whose transient no period skip shortens: 9.6 * 10^8
    # steps, seconds on two processors.
    HEAVY = "/density?from=3.9&to=4&r-count=1200&skip=800000&points=100"
    LONG_ORBIT = "/orbit?r=3.9&x0=0.3&skip=999999000&points=1000"

    @classmethod
    def setUpClass(cls):
        # What the whole heavy frame costs in processor time, measured once:
        # work stopped early is held to a fraction of it, which no load on the
        # machine changes.
        server = Server(processors=cls.processors())
        try:
            before = server.cpu_seconds()
            status, _, _ = server.get(cls.HEAVY, timeout=DEADLINE_SECONDS)
            assert status == 200, status
            cls.heavy_cpu_seconds = server.cpu_seconds() - before
        finally:
            server.stop()

    @staticmethod
    def processors(count=2):
        return set(sorted(os.sched_getaffinity(0))[:count])

    def setUp(self):
        self.server = Server(processors=self.processors())

    def send_heavy(self, connection):
        connection.sendall(f"GET {self.HEAVY} HTTP/1.1\r\nHost: {self.server.host}:"
                           f"{self.server.port}\r\n\r\n".encode())
        before = self.server.cpu_seconds()
        wait_until(lambda: self.server.cpu_seconds() - before > 0.1, "computing the frame")
        return before

    def test_a_client_gone_mid_frame_stops_its_work(self):
        with socket.create_connection((self.server.host, self.server.port)) as s:
            before = self.send_heavy(s)
        # Once the server has seen the close, it stops: far less than the frame.
        spent = self.server.wait_until_idle() - before
        self.assertLess(spent, self.heavy_cpu_seconds / 2,
                        f"the whole frame takes {self.heavy_cpu_seconds} s")
        status, _, _ = self.server.get("/density?density=2x2&r-count=2")
        self.assertEqual(200, status)

    def test_twenty_clients_at_once_each_get_their_frame(self):
        options = [("from", "3.6"), ("to", "3.9"), ("r-count", "300"), ("points", "400"),
                   ("density", "300x200")]
        _, expected, _ = sweep(*as_arguments(options))
        results = [None] * 20

        def fetch(k):
            results[k] = self.server.get("/density?" + query(options), timeout=DEADLINE_SECONDS)

        threads = [threading.Thread(target=fetch, args=(k,)) for k in range(20)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        for status, _, body in results:
            self.assertEqual(200, status)
            self.assertEqual(expected, body)

    def test_a_slow_client_holds_nobody_up(self):
        # The half-sent request never ends: a server that waited for it would
        # let the second request's deadline pass.
        with socket.create_connection((self.server.host, self.server.port)) as s:
            s.sendall(b"GET /density HTTP/1.1\r\nHo")
            status, _, _ = self.server.get("/density?density=2x2&r-count=2",
                                           timeout=DEADLINE_SECONDS)
            self.assertEqual(200, status)

    def test_a_long_orbit_stops_once_its_client_goes(self):
        # 10^9 steps of a chaotic orbit, seconds of work that no period skip shortens.
        with socket.create_connection((self.server.host, self.server.port)) as s:
            s.sendall(self.server.request_line(self.LONG_ORBIT) + b"\r\n")
            self.wait_for_work()
            at_close = self.server.cpu_seconds()
        # A few milliseconds of work after the close, not the seconds left.
        self.assertLess(self.server.wait_until_idle() - at_close, 0.5)

    def test_a_deep_cascade_stops_once_its_client_goes(self):
        # Row 20 of the cascade: tens of seconds of one processor.
        with socket.create_connection((self.server.host, self.server.port)) as s:
            s.sendall(self.server.request_line("/locate?cascade=20") + b"\r\n")
            self.wait_for_work()
            at_close = self.server.cpu_seconds()
        self.assertLess(self.server.wait_until_idle() - at_close, 0.5)

    def test_sigterm_during_a_long_orbit_ends_it_at_once(self):
        with socket.create_connection((self.server.host, self.server.port)) as s:
            s.sendall(self.server.request_line(self.LONG_ORBIT) + b"\r\n")
            self.wait_for_work()
            at_signal = self.server.cpu_seconds()
            self.server.process.send_signal(signal.SIGTERM)
            code, errors, spent = self.server.exit_with_usage()
        self.assertEqual((0, b""), (code, errors))
        self.assertLess(spent - at_signal, 0.5)

    def test_long_orbits_keep_no_frame_waiting(self):
        # As many long orbits as frames are computed at once, and then a frame.
        orbits = [socket.create_connection((self.server.host, self.server.port))
                  for _ in range(3)]
        try:
            for s in orbits:
                s.sendall(self.server.request_line(self.LONG_ORBIT) + b"\r\n")
            self.wait_for_work()
            # Its answer comes while the orbits still count: none of them has
            # been answered or stopped.
            status, _, _ = self.server.get("/density?density=2x2&r-count=2")
            self.assertEqual(200, status)
            for s in orbits:
                s.setblocking(False)
                with self.assertRaises(BlockingIOError):
                    s.recv(1)
        finally:
            for s in orbits:
                s.close()

    def test_all_the_work_in_flight_gets_an_answer_or_the_deadlines_refusal(self):
        # As many long orbits as the server takes in flight, seconds of one
        # processor each, one at a time: the last of them wait in line for
        # a minute or more.  Each gets its answer or, past 60 s, the refusal
        # that says why; none a closed connection.  On one processor the
        # server computes one orbit at a time, so that more of them meet the
        # deadline.  Once the first answer is out the server is stopped until
        # a few seconds before the deadline: the deadline is of the clock, and
        # the rest of the tests have the processors meanwhile.  It then meets
        # the deadline with an orbit under way and the rest in line.
        self.server.stop()
        self.server = Server(processors=self.processors(1))
        replies = [None] * 32
        asked = time.monotonic()

        def fetch(k):
            sent = time.monotonic()
            reply = self.server.raw(self.server.request_line(self.LONG_ORBIT) + b"\r\n",
                                    timeout=300)
            replies[k] = (reply, time.monotonic() - sent)

        threads = [threading.Thread(target=fetch, args=(k,)) for k in range(32)]
        for thread in threads:
            thread.start()
        wait_until(lambda: any(replies), "the first answer")
        self.pause_until(asked + 57)
        for thread in threads:
            thread.join()
        late = b"HTTP/1.1 503 "
        for reply, seconds in replies:
            header, _, body = reply.partition(b"\r\n\r\n")
            if header.startswith(late):
                self.assertEqual(b"not ready within 60 seconds of the request, and stopped\n", body)
                self.assertGreaterEqual(seconds, 60)
            else:
                self.assertTrue(header.startswith(b"HTTP/1.1 200 "), header[:40])
        refused = sum(reply.startswith(late) for reply, _ in replies)
        print(f"{refused} of 32 past the deadline", file=sys.stderr)
        # Thirty-one orbits of seconds each cannot all be done in the
        # seconds left after the pause.
        self.assertGreater(refused, 0)

    def pause_until(self, moment):
        """Keeps the server stopped until the monotonic clock reads moment."""
        if time.monotonic() >= moment:
            return
        self.server.process.send_signal(signal.SIGSTOP)
        try:
            time.sleep(max(0.0, moment - time.monotonic()))
        finally:
            self.server.process.send_signal(signal.SIGCONT)

    def wait_for_work(self):
        wait_until(lambda: self.server.cpu_seconds() >= 0.2, "working")

    def test_sigterm_during_a_frame_ends_it_with_status_0(self):
        with socket.create_connection((self.server.host, self.server.port)) as connection:
            self.send_heavy(connection)
            self.server.process.send_signal(signal.SIGTERM)
            code, errors, spent = self.server.exit_with_usage()
        self.assertEqual((0, b""), (code, errors))
        # The frame was stopped, not finished before the exit.
        self.assertLess(spent, self.heavy_cpu_seconds / 2,
                        f"the whole frame takes {self.heavy_cpu_seconds} s")


@unittest.skipIf(SMOKE, "native only")
class Clients(ServerCase):
    def test_a_half_closed_client_gets_its_answer(self):
        # 10^8 steps: the close arrives while the frame is computed.
        options = [("from", "3.9"), ("to", "4"), ("r-count", "200"), ("skip", "500000"),
                   ("points", "10"), ("density", "20x10")]
        reply = self.server.raw(self.server.request_line("/density?" + query(options)) + b"\r\n",
                                half_close=True)
        # The interim answer that tells a client gone from one half closed.
        reply = reply.removeprefix(b"HTTP/1.1 102 Processing\r\n\r\n")
        header, _, body = reply.partition(b"\r\n\r\n")
        self.assertTrue(header.startswith(b"HTTP/1.1 200 "), header[:40])
        self.assertEqual(sweep(*as_arguments(options))[1], body)

    def test_answers_waiting_for_readers_stay_under_the_cap(self):
        # 256 clients that never read, each asking for 4 MB; 16 at a time,
        # below the frames in flight, so that every refusal is the cap's.
        target = "/counts?density=1000x1000&r-count=1000&points=1&skip=0"
        size = len(self.server.get(target)[2])
        clients = []
        try:
            clients, statuses = ask_without_reading(
                self.server.host, self.server.port, self.server.request_line(target) + b"\r\n",
                256)
            kinds = collections.Counter(head.split(b"\r\n", 1)[0] for head in statuses)
            answered = kinds[b"HTTP/1.1 200 OK"]
            refused = [head for head in statuses if head.startswith(b"HTTP/1.1 503 ")]
            held = 256 * 2**20 // size
            self.assertEqual((held, 256 - held), (answered, len(refused)), kinds)
            self.assertRegex(refused[-1].decode(),
                             r"busy: answers of \d+ bytes wait for their readers, and the most "
                             r"this server holds is 268435456\n$")
            if RSS_LIMIT_MIB:
                self.assertLess(self.server.peak_resident_kib(), RSS_LIMIT_MIB * 1024)
        finally:
            for s in clients:
                s.close()


@unittest.skipIf(SMOKE, "native only")
class CommandLine(unittest.TestCase):
    def test_sigint_ends_it_with_status_0_and_no_message(self):
        server = Server()
        server.process.send_signal(signal.SIGINT)
        _, errors = server.process.communicate(timeout=DEADLINE_SECONDS)
        self.assertEqual((0, b""), (server.process.returncode, errors))

    def test_a_second_stop_signal_while_it_stops_still_ends_with_status_0(self):
        # Ctrl-C reaches the explorer and scripts/explore, which passes on a
        # SIGTERM: the second signal lands at any moment of the stop, and
        # the window where it killed the process is microseconds wide.
        for attempt in range(1000):
            server = Server()
            server.process.send_signal(signal.SIGINT)
            delay_until = time.perf_counter() + (attempt % 20) * 50e-6
            while time.perf_counter() < delay_until:
                pass
            server.process.send_signal(signal.SIGTERM)
            _, errors = server.process.communicate(timeout=DEADLINE_SECONDS)
            self.assertEqual((0, b""), (server.process.returncode, errors),
                             f"attempt {attempt}")

    def test_a_port_given_is_the_one_printed(self):
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            port = probe.getsockname()[1]
        server = Server("--port", str(port))
        try:
            self.assertEqual(f"http://127.0.0.1:{port}/", server.url)
            self.assertEqual(200, server.get("/")[0])
        finally:
            server.stop()

    def test_another_address_is_served_with_a_warning(self):
        server = Server("--listen", "0.0.0.0")
        try:
            self.assertRegex(server.url, r"^http://0\.0\.0\.0:\d+/$")
            server.process.send_signal(signal.SIGTERM)
            _, errors = server.process.communicate(timeout=DEADLINE_SECONDS)
            self.assertRegex(errors.decode(),
                             r"^logistic-map-explore: warning: serving http://0\.0\.0\.0:\d+/ "
                             r"beyond this machine, to anyone who reaches it\n$")
        finally:
            server.stop()

    def test_refusals_are_one_line_with_status_1(self):
        with socket.socket() as taken:
            taken.bind(("127.0.0.1", 0))
            taken.listen()
            port = taken.getsockname()[1]
            # Each with standard output captured, or sent to the file named last.
            cases = [
                (["--port", "http"], "logistic-map-explore: --port: not a number: http", None),
                (["--port", "65536"], "logistic-map-explore: --port: not from 0 to 65535: 65536",
                 None),
                (["--listen", "localhost"],
                 "logistic-map-explore: --listen: not an IP address: localhost", None),
                (["--verbose"], "logistic-map-explore: unknown option: --verbose", None),
                (["--port", str(port)],
                 f"logistic-map-explore: cannot listen on 127.0.0.1:{port}: Address already in use",
                 None),
                (["--help"], "logistic-map-explore: write error: No space left on device",
                 "/dev/full"),
            ]
            for arguments, message, output in cases:
                with open(output or os.devnull, "wb") as target:
                    run = subprocess.run(EXPLORE + arguments,
                                         stdout=target if output else subprocess.PIPE,
                                         stderr=subprocess.PIPE, timeout=30)
                self.assertEqual((1, None if output else b"", message + "\n"),
                                 (run.returncode, run.stdout, run.stderr.decode()), arguments)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
