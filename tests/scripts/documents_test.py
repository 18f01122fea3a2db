"""The documents against the programs they describe.

    documents_test.py SOURCE_DIR SWEEP [LOCATE]

Each man page is free of groff's warnings and of words twice in a row as it
is shown, and names the others under SEE ALSO; every message the sweep (and
the locator) gives for a table of refused invocations is
one that its page's DIAGNOSTICS lists, the page's placeholders standing for
any text; a tool that a documented command runs, and a Debian package a page
names, is one the test command (or scripts/run) installs, and the stages of
the testing page are those of the test command.
"""
import glob
import os
import re
import shlex
import subprocess
import sys

PAGES = ("logistic-map", "logistic-map-sweep", "logistic-map-bifurcation", "logistic-map-explore",
         "logistic-map-locate")

# Each: the sweep's arguments (its standard output to /dev/full for the last).
REFUSED = [
    "--steps 1.5", "--skip 9223372036854775808", "--points 0", "--threads 0", "--x0 1e99999",
    "--skip 9223372036854775807 --points 2", "--points 2147483648", "--from 1.2345678901234567890123456789012345 --to 4 --steps 10000",
    "--from 3 --to 2.9", "--from 3 --to 4 --r-count 1", "--shard 4/3", "--density 0x5",
    "--density 10000x10000", "--bogus", "--threads",
    "--digits 0", "--digits 22", "--density 10x10 --x-from 0.5 --x-to 0.45",
    "--measure --density 10x10", "--r 3.9 --from 3.8", "--r-count 5 --steps 5",
    "--digits 5 --density 10x10", "--x-from 0.5",
]

# The same for the locator; with --write-error, a table it writes to /dev/full.
LOCATE_REFUSED = [
    "--cascade -1", "--cascade 0x", "--cascade 21", "--period 0", "--period 99999",
    "--period 5 --from 3.9 --to 3.8", "--period 5 --to 1e99999", "--period 5 --from x",
    "--cascade 3 --period 3", "--digits 5", "--cascade 3 --to 4", "--cascade 3 --digits 22",
    "--bogus", "--period",
]

failures = []


def section(page, title):
    match = re.search(r"^\.SH " + re.escape(title) + r"\n(.*?)(?=^\.SH |\Z)", page, re.M | re.S)
    return match.group(1) if match else ""


def entry_pattern(line):
    """The tag of a DIAGNOSTICS entry as a pattern: bold and roman text as
    it is, italic text (a placeholder) as any text."""
    macro, _, rest = line.partition(" ")
    words = [word.replace("\\-", "-") for word in shlex.split(rest)]
    italic_first = {".I": [True], ".B": [False], ".BR": [False, False], ".RB": [False, False],
                    ".BI": [False, True], ".IB": [True, False]}.get(macro)
    if italic_first is None:
        return None
    if macro in (".B", ".I"):
        words = [" ".join(words)]
    pattern = ""
    for k, word in enumerate(words):
        pattern += ".+" if italic_first[k % len(italic_first)] else re.escape(word)
    return pattern


def check_pages(source):
    for name in PAGES:
        path = os.path.join(source, "doc", name + ".1.in")
        with open(path) as page_file:
            page = page_file.read()
        warnings = subprocess.run(["groff", "-man", "-ww", "-z", path], capture_output=True,
                                  text=True).stderr
        if warnings:
            failures.append(f"{name}(1): groff warns: {warnings.strip()}")
        # As a reader sees it: a placeholder that repeats the word before it
        # ("must be at least least") reads as a typo.
        shown = subprocess.run(["groff", "-man", "-Tascii", "-P-cbou", "-rLL=200n", path],
                               capture_output=True, text=True).stdout
        for doubled in sorted(set(re.findall(r"\b([A-Za-z]{2,}) \1\b", shown))):
            failures.append(f"{name}(1): the word '{doubled}' twice in a row")
        see_also = section(page, "SEE ALSO").replace("\\-", "-")
        for other in PAGES:
            if other != name and f".BR {other} (1)" not in see_also:
                failures.append(f"{name}(1): SEE ALSO does not name {other}(1)")


def check_diagnostics(source, program, name, refused, writing):
    with open(os.path.join(source, "doc", name + ".1.in")) as page_file:
        entries = section(page_file.read(), "DIAGNOSTICS").split(".TP\n")[1:]
    patterns = [p for p in (entry_pattern(e.split("\n", 1)[0]) for e in entries) if p]
    cases = [(words.split(), None) for words in refused] + [(writing.split(), "/dev/full")]
    for arguments, output in cases:
        with open(output or os.devnull, "w") as out:
            err = subprocess.run([program, *arguments], stdout=out, stderr=subprocess.PIPE,
                                 text=True).stderr
        message = err.rstrip("\n").removeprefix(name + ": ")
        if not any(re.fullmatch(p, message) for p in patterns):
            failures.append(f"{' '.join(arguments)}: '{message}' is not in DIAGNOSTICS")


def listed_packages(source):
    """scripts/test-packages: each package with the stages that need it (none: every stage)."""
    packages = {}
    with open(os.path.join(source, "scripts", "test-packages")) as listing:
        for line in listing:
            words = line.partition("#")[0].split()
            if words:
                packages[words[0]] = words[1:]
    return packages


def run_packages(source):
    """The packages scripts/build-release installs for scripts/run."""
    with open(os.path.join(source, "scripts", "build-release")) as script:
        lines = re.findall(r"ensure-packages\"? ([^\n]*)", script.read())
    return {package for line in lines for package in line.split()}


def pages(source):
    return [os.path.join(source, "README.md"),
            *sorted(glob.glob(os.path.join(source, "doc", "*.md")))]


def check_tools(source):
    packages = listed_packages(source)
    stages = [line.split()[0] for line in
              subprocess.run(["bash", os.path.join(source, "scripts", "test"), "--list"],
                             capture_output=True, text=True, check=True).stdout.splitlines()]
    for package, needed_by in packages.items():
        for stage in sorted(set(needed_by) - set(stages)):
            failures.append(f"scripts/test-packages: {package} is needed by '{stage}', "
                            "which is not a stage")
    with open(os.path.join(source, "doc", "testing.md")) as page:
        table = re.findall(r"^\| `([a-z0-9]+)` \|", page.read(), re.M)
    if table != stages:
        failures.append(f"testing.md's stages {table} are not scripts/test --list's {stages}")
    # The pages' examples run in the stage test.
    examples = {package for package, needed_by in packages.items()
                if not needed_by or "test" in needed_by}
    known = set(packages) | run_packages(source)
    for path in pages(source):
        with open(path) as page:
            text = page.read()
        name = os.path.basename(path)
        for tool in sorted(set(re.findall(r"^\s*(hyperfine|parallel|gnuplot|cram)\b", text, re.M))):
            package = {"gnuplot": "gnuplot-nox", "cram": "python3-cram"}.get(tool, tool)
            if package not in examples:
                failures.append(f"{name} runs {tool}, which scripts/test does not install "
                                f"for its examples ({package})")
        # The testing page says what the two commands need: each package it
        # names, one that the one or the other installs.
        if name != "testing.md":
            continue
        for named in re.findall(r"Debian\b[^`.]{0,40}\bpackages?\s+`([^`]+)`", text):
            for package in sorted(set(named.split()) - known):
                failures.append(f"{name} names the Debian package {package}, which neither "
                                "scripts/test-packages nor scripts/build-release lists")


def main(source, sweep, locate=None):
    check_pages(source)
    check_diagnostics(source, sweep, "logistic-map-sweep", REFUSED, "")
    if locate:
        check_diagnostics(source, locate, "logistic-map-locate", LOCATE_REFUSED, "--cascade 2")
    check_tools(source)
    for failure in failures:
        print("FAIL:", failure, file=sys.stderr)
    if failures:
        sys.exit(1)
    print("the documents match the programs")


if __name__ == "__main__":
    main(*sys.argv[1:])
