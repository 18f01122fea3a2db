"""The module logistic_map against logistic-map-sweep's and
logistic-map-locate's own output.

Every value is compared exactly: the sweep's 21 significant digits name one
value of the extended format, and each value of the module, taken as the exact
fraction it is, must round to those same 21 digits; the locator's texts are
the module's texts, and its numbers the values nearest them.  The programs
are the ones LOGISTIC_MAP_SWEEP and LOGISTIC_MAP_LOCATE name, the module the
one on PYTHONPATH.
"""
import ast
import decimal
import fractions
import inspect
import math
import os
import pydoc
import re
import select
import signal
import subprocess
import sys
import textwrap

import numpy as np
import pytest

import logistic_map

SWEEP = os.environ["LOGISTIC_MAP_SWEEP"]
LOCATE = os.environ["LOGISTIC_MAP_LOCATE"]
DIGITS = decimal.Context(prec=21, rounding=decimal.ROUND_HALF_EVEN)


def run_program(program, *arguments):
    return subprocess.run([program, *map(str, arguments)], capture_output=True, text=True,
                          timeout=120, check=False)


def run_sweep(*arguments):
    return run_program(SWEEP, *arguments)


def table_rows(program, *arguments):
    """The rows of a program's table, split at the tabs, the header left out."""
    done = run_program(program, *arguments)
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    assert lines[0].startswith("# ")
    return [line.split("\t") for line in lines[1:]]


def sweep_rows(*arguments):
    return table_rows(SWEEP, *arguments)


def twenty_one_digits(value):
    """The exact value of a longdouble rounded to 21 significant digits."""
    exact = fractions.Fraction(*value.as_integer_ratio())
    return DIGITS.divide(decimal.Decimal(exact.numerator), decimal.Decimal(exact.denominator))


def assert_same_value(value, text):
    """value, a longdouble, is the one the sweep's text of 21 digits names."""
    assert value.dtype == np.longdouble
    if text.endswith("nan"):
        assert np.isnan(value), text
    elif text.endswith("inf"):
        assert np.isinf(value) and (value < 0) == text.startswith("-"), (value, text)
    elif decimal.Decimal(text) == 0:
        assert value == 0 and np.signbit(value) == text.startswith("-"), (value, text)
    else:
        assert twenty_one_digits(value) == DIGITS.plus(decimal.Decimal(text)), (value, text)


def assert_nearest(value, text):
    """value, a longdouble, is the extended value nearest the decimal text, as
    the reader converts it: within half a unit in its last place."""
    assert value.dtype == np.longdouble
    exact = fractions.Fraction(*value.as_integer_ratio())
    _, exponent = np.frexp(value)
    half_unit = fractions.Fraction(2) ** (int(exponent) - 65)
    assert abs(fractions.Fraction(text) - exact) <= half_unit, (value, text)


def bits(values):
    """The ten bytes of each x87 value, the padding after them left out."""
    return values.view(np.uint8).reshape(-1, values.itemsize)[:, :10].tobytes()


def test_the_values_are_the_extended_format_itself():
    # The comparisons below take a longdouble for the program's values: on
    # these builds numpy's longdouble is the x87 format, 64 significand bits.
    assert np.finfo(np.longdouble).nmant == 63


# r, x0, skip, points: a chaotic orbit, r given as a float, a skip of many
# of the module's stretches, an orbit that leaves [0, 1] for infinity and
# NaN, one that runs through the subnormals to zero, and a skip beyond 32
# bits (of period 3, which 2^32 is no multiple of), cheap where the period
# skip takes it.
ORBITS = [
    ("3.9", "0.5", 100, 50),
    ("3.83", "0.3", 10_000_000_007, 3),
    (3.9, 0.3, 0, 20),
    ("3.56995", "0.3", 100_000, 30),
    ("4.5", "0.3", 0, 40),
    ("0.5", "1e-4940", 0, 60),
]


@pytest.mark.parametrize("r, x0, skip, points", ORBITS)
def test_orbit_is_the_sweeps_orbit_bit_for_bit(r, x0, skip, points):
    values = logistic_map.orbit(r, x0=x0, skip=skip, points=points)
    rows = sweep_rows("--r", r, "--x0", x0, "--skip", skip, "--points", points, "--digits", 21)
    assert values.shape == (points,)
    assert [int(row[2]) for row in rows] == list(range(skip, skip + points))
    for value, row in zip(values, rows):
        assert_same_value(value, row[3])


# Skips far beyond any count of steps, each cut short by the cycle it
# reaches (every r here is periodic: 3.2, 3.35 and 3.5), as the program's
# own skip is: the same values at once.
@pytest.mark.parametrize("call, option", [
    (lambda: logistic_map.orbit("3.5", skip=2**62, points=5)[None, :],
     ["--r", "3.5", "--skip", 2**62, "--points", 5]),
    (lambda: logistic_map.sweep("3.2", "3.5", 3, x0="0.25", skip=2**62 + 1, points=4,
                                threads=2)[1],
     ["--from", "3.2", "--to", "3.5", "--r-count", 3, "--x0", "0.25", "--skip", 2**62 + 1,
      "--points", 4]),
])
def test_a_skip_of_2_to_the_62_is_the_programs_period_skip(call, option):
    x = call()
    rows = sweep_rows(*option, "--digits", 21)
    assert x.size == len(rows)
    for value, row in zip(x.flat, rows):
        assert_same_value(value, row[3])


def test_measure_skips_2_to_the_62_as_the_program_does():
    records = logistic_map.measure("3.2", "3.5", 3, skip=2**62, points=64, threads=2)
    rows = sweep_rows("--from", "3.2", "--to", "3.5", "--r-count", 3, "--skip", 2**62,
                      "--points", 64, "--measure", "--digits", 21)
    assert [(int(p), int(c)) for p, c in zip(records["period"], records["cycle"])] == \
        [(int(row[4]), int(row[5])) for row in rows]
    for record, row in zip(records, rows):
        assert_same_value(record["multiplier"], row[7])


def test_a_longdouble_r_is_taken_as_itself():
    # The grid's r values come back as longdouble; given back as r, each is
    # read as the very same value, and gives the very same orbit.
    r, x = logistic_map.sweep("3.7", "3.8", 5, skip=10, points=8)
    for k in range(5):
        assert bits(logistic_map.orbit(r[k], skip=10, points=8)) == bits(x[k])


def test_sweep_is_the_sweeps_table_on_any_number_of_threads():
    arguments = dict(r_from="2.9", r_to="4", r_count=7, x0="0.25", skip=500, points=9)
    r, x = logistic_map.sweep(**arguments, threads=3)
    rows = sweep_rows("--from", "2.9", "--to", "4", "--r-count", 7, "--x0", "0.25", "--skip", 500,
                      "--points", 9, "--digits", 21)
    assert r.shape == (7,) and x.shape == (7, 9)
    for k, row in enumerate(rows):
        i, j = divmod(k, 9)
        assert_nearest(r[i], row[0])
        assert int(row[2]) == 500 + j
        assert_same_value(x[i, j], row[3])
    r_alone, x_alone = logistic_map.sweep(**arguments, threads=1)
    assert bits(r_alone) == bits(r) and bits(x_alone) == bits(x)


def lyapunov_of(text):
    return math.nan if text.endswith("nan") else float(text)


@pytest.mark.parametrize("arguments", [
    dict(r_from="2.8", r_to="4", r_count=25, x0="0.3", skip=1000, points=200),
    # r = 2 from 1/2 sits on a point exactly 1/2: the exponent is -inf.
    dict(r_from="2", r_to="2.5", r_count=2, x0="0.5", skip=0, points=10),
])
def test_measure_is_the_sweeps_measure(arguments):
    records = logistic_map.measure(**arguments)
    rows = sweep_rows("--from", arguments["r_from"], "--to", arguments["r_to"], "--r-count",
                      arguments["r_count"], "--x0", arguments["x0"], "--skip", arguments["skip"],
                      "--points", arguments["points"], "--measure")
    # The multiplier with every digit, which names its extended value.
    multipliers = [row[7] for row in sweep_rows(
        "--from", arguments["r_from"], "--to", arguments["r_to"], "--r-count",
        arguments["r_count"], "--x0", arguments["x0"], "--skip", arguments["skip"],
        "--points", arguments["points"], "--measure", "--digits", 21)]
    assert records.dtype.names == ("r", "period", "cycle", "multiplier", "lyapunov")
    assert len(records) == len(rows)
    for record, row in zip(records, rows):
        assert_nearest(record["r"], row[0])
        assert (int(record["period"]), int(record["cycle"])) == (int(row[4]), int(row[5]))
        assert_same_value(record["multiplier"], multipliers.pop(0))
        # The sweep writes the binary64 exponent with %g's six digits.
        expected = lyapunov_of(row[6])
        exponent = float(record["lyapunov"])
        assert ("%g" % exponent == "%g" % expected) or (math.isnan(expected) and math.isnan(exponent))
    assert {int(p) for p in records["period"]} != {0}


def binary64_of(text):
    """The binary64 nearest the exact value whose 21 significant digits the
    sweep writes; None where a tie of binary64 lies within half a unit of
    the last digit, so that the digits do not tell which."""
    if text.endswith("nan"):
        return math.nan
    if text.endswith("inf"):
        return -math.inf if text.startswith("-") else math.inf
    exact = fractions.Fraction(text)
    if exact == 0:
        return -0.0 if text.startswith("-") else 0.0
    half_unit = fractions.Fraction(10) ** decimal.Decimal(text).as_tuple().exponent / 2
    low, high = float(exact - half_unit), float(exact + half_unit)
    # A zero below the least binary64 keeps the exact value's sign.
    low, high = (math.copysign(v, exact) if v == 0 else v for v in (low, high))
    return low if low == high else None


def same_binary64(a, b):
    """The same value, the sign of a zero included."""
    return (a, math.copysign(1, a)) == (b, math.copysign(1, b))


def reference_exponent(r, points):
    """The binary64 nearest the mean of ln |r (1 - 2 x)| over the points,
    each taken as the exact fraction it is, from decimal's correctly rounded
    logarithms at a precision that keeps every digit of 1 - 2 x."""
    values = [fractions.Fraction(*x.as_integer_ratio()) for x in points]
    if fractions.Fraction(1, 2) in values:
        return -math.inf
    smallest = min((abs(v) for v in values if v != 0), default=fractions.Fraction(1))
    places = max(0, -math.floor(math.log10(smallest.numerator) - math.log10(smallest.denominator)))
    context = decimal.Context(prec=60 + 2 * places)
    def exact(v):
        return context.divide(decimal.Decimal(v.numerator), decimal.Decimal(v.denominator))
    r_value = abs(fractions.Fraction(*r.as_integer_ratio()))
    total = context.multiply(context.ln(exact(r_value)), len(values))
    for v in values:
        total = context.add(total, context.ln(exact(abs(1 - 2 * v))))
    return float(context.divide(total, len(values)))


# Grids where the exponent's binary64 is hardest to settle and the cycle to
# find: means of 10^-3 at the first doubling (the fixed point closing in
# slowly on either side), next to the second doubling and the fold of
# period 3, r near 1 closing in on 0, the +-x0 orbit of r = -1 whose mean
# is -2 x0^2, a chaotic run, ln 0 at r = 2 from 1/2, an orbit that escapes,
# and a mean of exactly 0.
@pytest.mark.parametrize("arguments", [
    dict(r_from="2.9999", r_to="3.0001", r_count=5, skip=1000, points=1000),
    dict(r_from="3.4494", r_to="3.4496", r_count=5, skip=1000, points=1000),
    dict(r_from="3.8284", r_to="3.8285", r_count=5, skip=1000, points=3000),
    dict(r_from="1", r_to="1.0001", r_count=3, x0="0.3", skip=0, points=3001),
    dict(r_from="-1", r_to="-1", r_count=1, x0="1e-20", skip=0, points=1000),
    dict(r_from="-1", r_to="-1", r_count=1, x0="1e-300", skip=0, points=1000),
    dict(r_from="1", r_to="1", r_count=1, x0="1e-30", skip=0, points=50),
    dict(r_from="3.99", r_to="4", r_count=3, skip=1000, points=5000),
    dict(r_from="2", r_to="4.5", r_count=2, x0="0.5", skip=0, points=10),
    dict(r_from="1", r_to="1", r_count=1, x0="0", skip=0, points=10),
])
def test_measure_is_the_sweeps_to_every_bit(arguments):
    records = logistic_map.measure(**arguments, threads=2)
    option = ["--from", arguments["r_from"], "--to", arguments["r_to"], "--r-count",
              arguments["r_count"], "--x0", arguments.get("x0", "0.3"), "--skip",
              arguments["skip"], "--points", arguments["points"], "--measure", "--digits", 21]
    rows = sweep_rows(*option)
    assert len(records) == len(rows)
    for record, row in zip(records, rows):
        assert (int(record["period"]), int(record["cycle"])) == (int(row[4]), int(row[5])), row
        assert_same_value(record["multiplier"], row[7])
        expected = binary64_of(row[6])
        assert expected is not None, row
        exponent = float(record["lyapunov"])
        if math.isnan(expected):
            assert math.isnan(exponent), row
            continue
        assert same_binary64(exponent, expected), row
        period = int(record["period"])
        points = logistic_map.orbit(record["r"], x0=arguments.get("x0", "0.3"),
                                    skip=arguments["skip"], points=arguments["points"])
        if period > 0:
            points = points[:len(points) // period * period]
        assert same_binary64(exponent, reference_exponent(record["r"], points)), row


@pytest.mark.parametrize("cells, window, option", [
    ((30, 20), {}, ["--density", "30x20"]),
    ("40x25", {"x_from": "0.3", "x_to": 0.9}, ["--density", "40x25", "--x-from", "0.3",
                                                 "--x-to", "0.9"]),
])
def test_density_is_the_sweeps_matrix(cells, window, option):
    counts, _, _ = logistic_map.density("2.8", "4", 90, skip=300, points=150, cells=cells, **window)
    done = run_sweep("--from", "2.8", "--to", "4", "--r-count", 90, "--skip", 300, "--points", 150,
                     *option)
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    expected = np.array([[int(c) for c in line.split(" ")] for line in lines[1:]], dtype=np.uint32)
    assert counts.dtype == np.uint32
    assert counts.shape == expected.shape
    assert np.array_equal(counts, expected)
    assert counts.sum() > 0


def assert_located(record, name, printed):
    """A located value: its text is the locator's, its number the value the
    reader makes of that text, NaN for the locator's "-", and its bracket's
    ends hold it, to the text's digits."""
    number, text = record[name], record[name + "_text"]
    low, high = record[name + "_lo"], record[name + "_hi"]
    assert text == printed
    if printed == "-":
        assert np.isnan(number)
        return
    assert_nearest(number, printed)
    assert low <= high
    if low != high:
        # Both ends round to the printed digits alike.
        digits = sum(c.isdigit() for c in printed.split("e")[0].lstrip("-0."))
        low_text, high_text = (np.format_float_scientific(end, precision=digits - 1,
                                                          unique=False) for end in (low, high))
        assert low_text == high_text, (low_text, high_text)


def located_fields(*names):
    return tuple(field for name in names
                 for field in (name, name + "_text", name + "_lo", name + "_hi"))


# K, digits: the rows the MPFR test holds to their digits, and fewer digits.
@pytest.mark.parametrize("cascade, digits", [(9, 21), (6, 8)])
def test_cascade_is_the_locators_table(cascade, digits):
    rows, estimate = logistic_map.cascade(cascade, digits=digits)
    done = run_program(LOCATE, "--cascade", cascade, "--digits", digits)
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    printed = [line.split("\t") for line in lines[1:cascade + 2]]
    assert rows.dtype.names == ("k", "period") + located_fields(
        "onset", "superstable", "delta", "alpha", "merging")
    assert len(rows) == len(printed) == cascade + 1
    for row, line in zip(rows, printed):
        assert (int(row["k"]), int(row["period"])) == (int(line[0]), int(line[1]))
        for column, name in enumerate(("onset", "superstable", "delta", "alpha", "merging"),
                                      start=2):
            assert_located(row, name, line[column])
    delta, alpha, bounds, r_infinity = lines[cascade + 2:]
    for line, name in ((delta, "delta"), (alpha, "alpha"), (r_infinity, "r_infinity")):
        assert line.startswith(f"# {name} {estimate[name + '_text']} (extrapolated, error ")
        assert estimate[name + "_lo"] <= estimate[name + "_hi"]
    low, high = bounds.split(" ")[2:4]
    assert bounds.endswith(" (bounds)")
    assert estimate["r_infinity_bounds_lo"] > np.longdouble(0)
    assert float(low) <= estimate["r_infinity_bounds_lo"]
    assert float(high) >= estimate["r_infinity_bounds_hi"]


# period, r_from, r_to, digits: every window of a period, the narrow ones
# next to 4, the fixed point, a range given as numbers, and none in range.
@pytest.mark.parametrize("period, r_from, r_to, digits", [
    (6, "1", "4", 21),
    (12, "3.99999", "4", 21),
    (1, "1", "4", 21),
    (5, 3.9, 3.99, 10),
    (5, "3.75", "3.9", 21),
])
def test_windows_are_the_locators_table(period, r_from, r_to, digits):
    rows = logistic_map.windows(period, r_from=r_from, r_to=r_to, digits=digits)
    printed = table_rows(LOCATE, "--period", period, "--from", r_from, "--to", r_to,
                         "--digits", digits)
    assert rows.dtype.names == ("period", "born") + located_fields(
        "onset", "superstable", "doubling") + ("word",) + located_fields("end")
    assert len(rows) == len(printed)
    for row, line in zip(rows, printed):
        assert (int(row["period"]), row["born"]) == (int(line[0]), line[1])
        for column, name in enumerate(("onset", "superstable", "doubling"), start=2):
            assert_located(row, name, line[column])
        assert_located(row, "end", line[6])
        # The fixed point's word has no letter, which the table writes "-".
        assert row["word"] == ("" if line[5] == "-" else line[5])
        assert len(row["word"]) == period - 1


# A single r and a grid through the cascade, the period-3 window and r = 4.
@pytest.mark.parametrize("arguments, options", [
    ({"r": "3.9"}, ["--r", "3.9"]),
    ({"r_from": "3.5", "r_to": "4", "r_count": 6, "digits": 9},
     ["--from", "3.5", "--to", "4", "--r-count", "6", "--digits", "9"]),
])
def test_entropy_is_the_locators_table(arguments, options):
    rows = logistic_map.entropy(**arguments)
    printed = table_rows(LOCATE, "--entropy", *options)
    assert rows.dtype.names == ("r", "r_text") + located_fields("entropy")
    assert len(rows) == len(printed)
    for row, line in zip(rows, printed):
        assert row["r_text"] == line[0]
        assert_nearest(row["r"], line[0])
        assert_located(row, "entropy", line[1])


# The module's call, the program and its arguments for the same refusal
# (windows always passes --from and --to, by default 1 and 4).
REFUSALS = [
    (lambda: logistic_map.orbit(3.9, points=0), SWEEP, ["--r", "3.9", "--points", "0"]),
    (lambda: logistic_map.orbit("3.9abc"), SWEEP, ["--r", "3.9abc"]),
    (lambda: logistic_map.orbit(3.9, skip=-1), SWEEP, ["--r", "3.9", "--skip", "-1"]),
    (lambda: logistic_map.orbit(3.9, x0="1e999999"), SWEEP, ["--r", "3.9", "--x0", "1e999999"]),
    (lambda: logistic_map.sweep(4, 3, 5), SWEEP, ["--from", "4", "--to", "3", "--r-count", "5"]),
    (lambda: logistic_map.sweep(3, 4, 5, threads=0),
     SWEEP, ["--from", "3", "--to", "4", "--r-count", "5", "--threads", "0"]),
    (lambda: logistic_map.measure(3, 4, 2**31),
     SWEEP, ["--from", "3", "--to", "4", "--r-count", str(2**31), "--measure"]),
    (lambda: logistic_map.density(3, 4, 5, cells=(0, 5)),
     SWEEP, ["--from", "3", "--to", "4", "--r-count", "5", "--density", "0x5"]),
    (lambda: logistic_map.density(3, 4, 5, x_from="0.5", x_to="0.2"),
     SWEEP, ["--from", "3", "--to", "4", "--r-count", "5", "--density", "1200x800", "--x-from",
             "0.5", "--x-to", "0.2"]),
    (lambda: logistic_map.cascade(-1), LOCATE, ["--cascade", "-1"]),
    (lambda: logistic_map.cascade(21), LOCATE, ["--cascade", "21"]),
    (lambda: logistic_map.cascade(3, digits=22), LOCATE, ["--cascade", "3", "--digits", "22"]),
    (lambda: logistic_map.windows(0), LOCATE, ["--period", "0", "--from", "1", "--to", "4"]),
    (lambda: logistic_map.windows(99999), LOCATE, ["--period", "99999"]),
    (lambda: logistic_map.windows(5, "3.9", 3.8), LOCATE, ["--period", "5", "--from", "3.9",
                                                           "--to", "3.8"]),
    (lambda: logistic_map.windows(5, r_from="3.9x"), LOCATE, ["--period", "5", "--from", "3.9x"]),
    (lambda: logistic_map.windows(5, r_to="1e99999"), LOCATE, ["--period", "5", "--to", "1e99999"]),
    (lambda: logistic_map.entropy(r=5), LOCATE, ["--entropy", "--r", "5"]),
    (lambda: logistic_map.entropy(), LOCATE, ["--entropy"]),
]


# The arguments that stand for the programs' options, as a refusal names them.
ARGUMENTS = {"--r": "r", "--from": "r_from", "--to": "r_to", "--r-count": "r_count",
             "--x0": "x0", "--skip": "skip", "--points": "points", "--threads": "threads",
             "--density": "cells", "--x-from": "x_from", "--x-to": "x_to",
             "--cascade": "cascade", "--period": "period", "--digits": "digits",
             "--entropy": "entropy"}


def named_as_arguments(message):
    for option in sorted(ARGUMENTS, key=len, reverse=True):
        message = re.sub(re.escape(option) + r"\b(?!-)", ARGUMENTS[option], message)
    return message


@pytest.mark.parametrize("call, program, arguments", REFUSALS)
def test_a_refused_argument_raises_value_error_with_the_programs_message(call, program,
                                                                          arguments):
    done = run_program(program, *arguments)
    assert done.returncode != 0 and done.stdout == ""
    prefix = os.path.basename(program) + ": "
    assert done.stderr.startswith(prefix)
    with pytest.raises(ValueError) as refused:
        call()
    message = str(refused.value)
    assert message == named_as_arguments(done.stderr[len(prefix):].rstrip("\n"))
    assert "--" not in message


# A value of the wrong kind, or none, is a TypeError that names the
# argument: an integer is never a float, even a whole one, nor a string.
TYPE_REFUSALS = [
    (lambda: logistic_map.orbit(None), "r"),
    (lambda: logistic_map.orbit(r=None, points=3), "r"),
    (lambda: logistic_map.orbit([3.9]), "r"),
    (lambda: logistic_map.orbit(True), "r"),
    (lambda: logistic_map.orbit(3.9, x0=None), "x0"),
    (lambda: logistic_map.orbit(3.9, points=2.0), "points"),
    (lambda: logistic_map.orbit(3.9, skip=np.float64(5)), "skip"),
    (lambda: logistic_map.orbit(3.9, points="20"), "points"),
    (lambda: logistic_map.sweep(3, 4, 5.0), "r_count"),
    (lambda: logistic_map.sweep(None, 4, 5), "r_from"),
    (lambda: logistic_map.measure(3, 4, 5, threads=2.0), "threads"),
    (lambda: logistic_map.density(3, 4, 5, cells=(5.0, 4)), "cells"),
    (lambda: logistic_map.density(3, 4, 5, cells=5), "cells"),
    (lambda: logistic_map.density(3, 4, 5, x_to=None), "x_to"),
    (lambda: logistic_map.cascade("2"), "cascade"),
    (lambda: logistic_map.cascade("0x"), "cascade"),
    (lambda: logistic_map.cascade(2, digits=8.0), "digits"),
    (lambda: logistic_map.windows(3.0), "period"),
    (lambda: logistic_map.windows(3, r_from=None), "r_from"),
]


@pytest.mark.parametrize("call, argument", TYPE_REFUSALS)
def test_a_value_of_the_wrong_kind_raises_type_error_naming_the_argument(call, argument):
    with pytest.raises(TypeError) as refused:
        call()
    assert str(refused.value).startswith(argument + ": ")


def test_a_missing_argument_raises_type_error():
    with pytest.raises(TypeError, match="'r'"):
        logistic_map.orbit()
    with pytest.raises(TypeError, match="'r_count'"):
        logistic_map.sweep(3, 4)


def test_numpy_integers_and_longdoubles_are_taken():
    r, x = logistic_map.sweep("3.7", "3.8", np.int32(3), skip=np.int64(10), points=np.uint8(4))
    assert x.shape == (3, 4)
    assert bits(logistic_map.orbit(r[1], skip=10, points=4)) == bits(x[1])


# r_from, r_to, r_count, cells: columns of one r, of three, and of two or
# three by turns, and a window of x.
@pytest.mark.parametrize("r_from, r_to, r_count, cells, window", [
    ("3.2", "3.5", 4, (4, 10), {}),
    ("2.8", "4", 90, (30, 20), {"x_from": "0.3", "x_to": 0.9}),
    ("3.5", "4", 7, (3, 5), {}),
    (3.6, "3.9", 1000, (7, 3), {"x_from": "0.25", "x_to": "0.75"}),
])
def test_density_gives_the_edges_of_its_cells(r_from, r_to, r_count, cells, window):
    counts, r_edges, x_edges = logistic_map.density(r_from, r_to, r_count, points=20, cells=cells,
                                                    **window)
    columns, rows = cells
    assert r_edges.dtype == x_edges.dtype == np.float64
    assert r_edges.shape == (columns + 1,) and x_edges.shape == (rows + 1,)
    # Each r of the grid lies inside the column that counts it, and the
    # edges lie halfway between the grid's exact values.
    low, high = fractions.Fraction(str(r_from)), fractions.Fraction(r_to)
    spacing = (high - low) / (r_count - 1)
    r, _ = logistic_map.sweep(r_from, r_to, r_count, points=1)
    for i in range(r_count):
        column = i * columns // r_count
        assert r_edges[column] < r[i] < r_edges[column + 1]
    for edge in r_edges:
        steps = (fractions.Fraction(edge) - low) / spacing + fractions.Fraction(1, 2)
        assert abs(steps - round(steps)) < fractions.Fraction(1, 10**9)
    assert r_edges[0] == float(low - spacing / 2) and r_edges[-1] == float(high + spacing / 2)
    x_low = fractions.Fraction(str(window.get("x_from", 0)))
    x_high = fractions.Fraction(str(window.get("x_to", 1)))
    assert list(x_edges) == [float(x_low + (x_high - x_low) * j / rows) for j in range(rows + 1)]


def test_the_functions_describe_themselves_and_their_types():
    # help() shows each function's arguments with their defaults and what
    # it returns; the stubs name the same arguments with the same defaults.
    stubs = ast.parse(open(os.path.join(os.path.dirname(logistic_map.__file__),
                                        "__init__.pyi")).read())
    stubbed = {node.name: node for node in stubs.body if isinstance(node, ast.FunctionDef)}
    for name in ("orbit", "sweep", "measure", "density", "cascade", "windows", "entropy"):
        function = getattr(logistic_map, name)
        shown = pydoc.render_doc(function, renderer=pydoc.plaintext)
        signature = inspect.signature(function)
        assert f"{name}{signature}" in shown and "Returns" in shown, shown
        arguments = stubbed[name].args
        assert [a.arg for a in arguments.args] == list(signature.parameters)
        with_defaults = [p for p in signature.parameters.values() if p.default is not p.empty]
        assert len(arguments.defaults) == len(with_defaults), name
    assert "80-bit extended precision" in pydoc.render_doc(logistic_map, renderer=pydoc.plaintext)


# WORKERS threads run CALL, which takes days or half a minute.
CHILD = textwrap.dedent("""
    import os
    import threading
    import time
    import numpy
    import logistic_map

    def threads():
        return len(os.listdir("/proc/self/task"))

    def watch(before):
        # Python runs beside the work only if the work let go of the GIL:
        # this thread says so once the work's threads are there.
        while threads() < before + WORKERS:
            time.sleep(0.05)
        print("running", flush=True)

    # numpy is imported first: its own threads, if it starts any, are counted.
    watcher = threading.Thread(target=watch, args=(threads() + 1,), daemon=True)
    watcher.start()
    try:
        CALL
        print("finished")
    except KeyboardInterrupt:
        # The module works on after the interrupt.
        print("interrupted", float(logistic_map.orbit(3.9, points=2)[1]))
""")


@pytest.mark.parametrize("call, workers", [
    # A million values of r, a million steps each.
    ("logistic_map.sweep(3.5, 4, 1000000, skip=1000000, points=1, threads=2)", 2),
    # Row 20, period 2^20: half a minute on one thread, most of it in one row.
    ("logistic_map.cascade(20)", 1),
    # Chaotic orbits, whose skips no short cycle cuts: the skip itself is
    # what Ctrl-C stops.
    ("logistic_map.orbit(4, skip=2**62, points=1)", 1),
    ("logistic_map.sweep(3.9, 4, 2, skip=2**62, points=1, threads=2)", 2),
    ("logistic_map.measure(3.9, 4, 2, skip=2**62, points=2, threads=2)", 2),
])
def test_long_work_releases_the_gil_and_ctrl_c_stops_it_with_keyboard_interrupt(call, workers):
    child = subprocess.Popen(
        [sys.executable, "-c", CHILD.replace("CALL", call).replace("WORKERS", str(workers))],
        stdout=subprocess.PIPE, text=True, env=os.environ,
        # Under a shell that started the tests in the background SIGINT comes
        # ignored, and Python would not turn it into KeyboardInterrupt.
        preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL))
    try:
        # A minute at most for the work to start, on a busy machine.
        ready, _, _ = select.select([child.stdout], [], [], 60)
        assert ready and child.stdout.readline() == "running\n", "no Python ran beside the work"
        child.send_signal(signal.SIGINT)
        out, _ = child.communicate(timeout=60)
    finally:
        child.kill()
        child.wait()
    assert out == "interrupted 0.819\n"
    assert child.returncode == 0
