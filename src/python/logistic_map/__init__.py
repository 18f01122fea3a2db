"""Set from the compiled module's own description below."""
# The compiled functions take any value and give it to the programs' parsers
# as text: here each argument is held to what it means first (a number or a
# decimal string, an integer), and a refusal names the argument as the
# caller wrote it, not the program's option.

import fractions
import numbers
import re

import numpy

from logistic_map import _native
from logistic_map._native import *  # noqa: F401,F403 (each function the module has)

__doc__ = _native.__doc__

# The programs' options and the arguments that give them.
_ARGUMENT_OF_OPTION = {
    "--r": "r", "--from": "r_from", "--to": "r_to", "--r-count": "r_count", "--x0": "x0",
    "--skip": "skip", "--points": "points", "--threads": "threads", "--density": "cells",
    "--x-from": "x_from", "--x-to": "x_to", "--cascade": "cascade", "--period": "period",
    "--digits": "digits", "--entropy": "entropy",
}
_OPTION = re.compile(r"--[a-z][a-z0-9-]*")


def _renamed(message):
    return _OPTION.sub(lambda m: _ARGUMENT_OF_OPTION.get(m.group(0), m.group(0)), message)


def _call(function, **arguments):
    try:
        return function(**arguments)
    except ValueError as refused:
        raise ValueError(_renamed(str(refused))) from None


def _number(name, value):
    """A real number or its decimal text; None and the rest are no value."""
    if isinstance(value, (str, numbers.Real, numpy.floating, numpy.integer)) and \
            not isinstance(value, (bool, numpy.bool_)):
        return value
    raise TypeError(f"{name}: a number or a decimal string, not {type(value).__name__}: {value!r}")


def _integer(name, value, none=False):
    """An integer (Python's or numpy's); a float, even a whole one, is not."""
    if (value is None and none) or (isinstance(value, (numbers.Integral, numpy.integer)) and
                                    not isinstance(value, (bool, numpy.bool_))):
        return value
    raise TypeError(f"{name}: an integer, not {type(value).__name__}: {value!r}")


def _cells(value):
    if isinstance(value, str):
        return value
    if isinstance(value, (tuple, list)) and len(value) == 2:
        return tuple(_integer("cells", each) for each in value)
    raise TypeError(f"cells: (columns, rows) or \"COLUMNSxROWS\", not {value!r}")


def _grid(r_from, r_to, r_count, x0, skip, points, threads):
    return dict(r_from=_number("r_from", r_from), r_to=_number("r_to", r_to),
                r_count=_integer("r_count", r_count), x0=_number("x0", x0),
                skip=_integer("skip", skip), points=_integer("points", points),
                threads=_integer("threads", threads, none=True))


def _described(function):
    """The compiled function's description, its signature line left to Python's."""
    doc = getattr(_native, function.__name__).__doc__ or ""
    if doc.startswith(function.__name__ + "("):
        doc = doc.split("\n", 1)[1].lstrip("\n")
    function.__doc__ = doc
    return function


@_described
def orbit(r, x0=0.3, skip=0, points=1000):
    return _call(_native.orbit, r=_number("r", r), x0=_number("x0", x0),
                 skip=_integer("skip", skip), points=_integer("points", points))


@_described
def sweep(r_from, r_to, r_count, x0=0.3, skip=1000, points=100, threads=None):
    return _call(_native.sweep, **_grid(r_from, r_to, r_count, x0, skip, points, threads))


@_described
def measure(r_from, r_to, r_count, x0=0.3, skip=1000, points=100, threads=None):
    return _call(_native.measure, **_grid(r_from, r_to, r_count, x0, skip, points, threads))


def _text(value):
    """The decimal a value stands for, as the compiled module reads it: a
    float as the shortest positional decimal that names it in its type."""
    if isinstance(value, (float, numpy.floating)):
        return numpy.format_float_positional(value, unique=True, trim="-")
    return str(value)


def _r_edges(r_from, r_to, r_count, columns):
    """The r between the sweep's columns: r index i is the middle of a cell
    one grid spacing wide, and column c holds the i from ceil(c K / C) to
    ceil((c + 1) K / C) - 1; a single r has a cell of width 1."""
    low = fractions.Fraction(_text(r_from))
    high = fractions.Fraction(_text(r_to))
    spacing = (high - low) / (r_count - 1) if r_count > 1 else fractions.Fraction(1)
    return numpy.array([float(low + spacing * (-(-c * r_count // columns) - fractions.Fraction(1, 2)))
                        for c in range(columns + 1)])


def _x_edges(x_from, x_to, rows):
    low, high = fractions.Fraction(_text(x_from)), fractions.Fraction(_text(x_to))
    return numpy.array([float(low + (high - low) * j / rows) for j in range(rows + 1)])


def density(r_from, r_to, r_count, x0=0.3, skip=1000, points=100, cells=(1200, 800), x_from=0,
            x_to=1, threads=None):
    counts = _call(_native.density, **_grid(r_from, r_to, r_count, x0, skip, points, threads),
                   cells=_cells(cells), x_from=_number("x_from", x_from),
                   x_to=_number("x_to", x_to))
    rows, columns = counts.shape
    return (counts, _r_edges(r_from, r_to, r_count, columns), _x_edges(x_from, x_to, rows))


density.__doc__ = """The density counts of the grid: how many points fall in each cell.

cells is (columns, rows) or "COLUMNSxROWS"; x_from and x_to the window of x
the rows cover.  Returns (counts, r_edges, x_edges), as numpy.histogram2d
does.  counts is a 2-D uint32 array of rows by columns, row 0 for x near
x_from, the rows --density writes in its order: for a picture, matplotlib's
imshow(counts, origin="lower") or pcolormesh(r_edges, x_edges, counts).
r_edges are the columns + 1 values of r between the columns and at the
ends: value i of the grid is the middle of a cell one grid spacing wide
(1 for a single r), and column c counts the values i from c r_count /
columns to (c + 1) r_count / columns, each rounded up, less one.  x_edges
are the rows + 1 values of x from x_from to x_to between the rows.  Each
edge is the float64 nearest the exact one.  OverflowError when a cell holds
more than 4294967295 points."""


@_described
def cascade(cascade, digits=21):
    return _call(_native.cascade, cascade=_integer("cascade", cascade),
                 digits=_integer("digits", digits))


@_described
def windows(period, r_from=1, r_to=4, digits=21):
    return _call(_native.windows, period=_integer("period", period),
                 r_from=_number("r_from", r_from), r_to=_number("r_to", r_to),
                 digits=_integer("digits", digits))


@_described
def entropy(r=None, r_from=None, r_to=None, r_count=None, digits=21):
    def given(name, value, check):
        return None if value is None else check(name, value)
    return _call(_native.entropy, r=given("r", r, _number),
                 r_from=given("r_from", r_from, _number), r_to=given("r_to", r_to, _number),
                 r_count=_integer("r_count", r_count, none=True),
                 digits=_integer("digits", digits))
