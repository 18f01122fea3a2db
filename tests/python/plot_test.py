"""logistic_map.plot drawn on matplotlib's Agg backend: the diagram's image
is the density counts, pixel for pixel, the exponent's line the measures,
and the marks the locator's values in the range."""
import os
import subprocess

import matplotlib

matplotlib.use("Agg")

import matplotlib.figure  # noqa: E402
from matplotlib.backends.backend_agg import FigureCanvasAgg  # noqa: E402
import numpy as np  # noqa: E402
import pytest  # noqa: E402

import logistic_map  # noqa: E402
import logistic_map.plot as lmplot  # noqa: E402

LOCATE = os.environ["LOGISTIC_MAP_LOCATE"]


def axes_of_pixels(columns, rows):
    """An Axes that fills a figure of columns by rows pixels, nothing around it."""
    figure = matplotlib.figure.Figure(figsize=(columns / 100, rows / 100), dpi=100)
    ax = figure.add_axes((0, 0, 1, 1))
    ax.set_axis_off()
    return figure, ax


def rendered(figure):
    canvas = FigureCanvasAgg(figure)
    canvas.draw()
    return np.asarray(canvas.buffer_rgba())[:, :, :3]


# r_from, r_to, r_count, cells, window: columns of one r and of four, and a
# window of x.
@pytest.mark.parametrize("r_from, r_to, r_count, cells, window", [
    ("2.8", "4", 120, (120, 80), {}),
    ("3.4", "4", 400, (100, 60), {"x_from": "0.3", "x_to": "0.95"}),
])
def test_the_diagrams_image_is_the_counts_pixel_for_pixel(r_from, r_to, r_count, cells, window):
    columns, rows = cells
    figure, ax = axes_of_pixels(columns, rows)
    image, counts, r_edges, x_edges = lmplot.diagram(ax, r_from, r_to, r_count, points=300,
                                                     cells=cells, colorbar=False, **window)
    expected, expected_r, expected_x = logistic_map.density(r_from, r_to, r_count, points=300,
                                                            cells=cells, **window)
    assert np.array_equal(counts, expected)
    assert np.array_equal(r_edges, expected_r) and np.array_equal(x_edges, expected_x)
    assert np.array_equal(np.ma.filled(image.get_array(), 0), counts)
    assert ax.get_xlim() == (r_edges[0], r_edges[-1]) and ax.get_ylim() == (x_edges[0], x_edges[-1])
    # Row 0 of the counts at the bottom; white exactly where a cell counts
    # nothing, darker where it counts more.
    pixels = rendered(figure)[::-1]
    white = np.all(pixels == 255, axis=2)
    assert np.array_equal(white, counts == 0)
    shade = pixels[:, :, 0].astype(int)
    most, least = np.unravel_index(counts.argmax(), counts.shape), np.argwhere(counts == 1)
    if len(least):
        assert shade[most] < shade[tuple(least[0])]


def test_the_diagram_labels_its_axes_and_its_colour_bar():
    figure = matplotlib.figure.Figure()
    ax = figure.add_subplot()
    lmplot.diagram(ax, "3.5", "4", 50, skip=200, points=40, cells=(50, 40))
    assert ax.get_xlabel() == "r" and ax.get_ylabel() == "x(n), n = 200 to 239"
    assert [other.get_ylabel() for other in figure.axes[1:]] == ["points of an r in the cell"]


def test_the_exponents_line_is_the_measures():
    figure = matplotlib.figure.Figure()
    ax = figure.add_subplot()
    line, records = lmplot.lyapunov(ax, "2.9", "4", 60, points=500, color="tab:blue")
    expected = logistic_map.measure("2.9", "4", 60, points=500)
    for name in ("r", "period", "cycle", "lyapunov"):
        assert np.array_equal(records[name], expected[name], equal_nan=True), name
    assert np.array_equal(line.get_xdata(), expected["r"].astype(float))
    assert np.array_equal(line.get_ydata(), expected["lyapunov"], equal_nan=True)
    assert line.get_color() == "tab:blue" and ax.get_ylabel() == "λ"


def located(*arguments):
    done = subprocess.run([LOCATE, *arguments, "--digits", "17"], capture_output=True, text=True,
                          check=True, timeout=120)
    return [line.split("\t") for line in done.stdout.splitlines() if not line.startswith("#")]


def test_marks_are_the_locators_values_in_the_range():
    figure = matplotlib.figure.Figure()
    ax = figure.add_subplot()
    ax.set_xlim(3.82, 3.86)
    found = lmplot.marks(ax, windows=12)
    windows = sorted((int(row[0]), float(row[2])) for p in range(3, 13)
                     for row in located("--period", str(p), "--from", "3.82", "--to", "3.86")
                     if 3.82 <= float(row[2]) <= 3.86)
    assert found["cascade"] == []
    assert sorted(found["windows"]) == windows and len(windows) >= 5
    lines = sorted(line.get_xdata()[0] for line in ax.lines)
    assert lines == sorted(r for _, r in windows)
    assert sorted(text.get_text() for text in ax.texts) == sorted(str(p) for p, _ in windows)


def test_marks_of_the_cascade_in_a_range_given():
    figure = matplotlib.figure.Figure()
    ax = figure.add_subplot()
    found = lmplot.marks(ax, windows=None, r_from=2.9, r_to=3.6)
    onsets = [float(row[2]) for row in located("--cascade", "12")[1:]
              if 2.9 <= float(row[2]) <= 3.6]
    assert found == {"cascade": onsets, "windows": []} and len(onsets) >= 5
    assert [line.get_xdata()[0] for line in ax.lines] == onsets
    assert all(line.get_color() == "red" for line in ax.lines)
