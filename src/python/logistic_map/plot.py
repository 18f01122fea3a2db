"""The pictures of logistic-map-bifurcation, drawn with matplotlib on an Axes
of the caller's: the bifurcation diagram as the exact density counts, the
Lyapunov exponent of each r, and lines at the cascade's doublings and the
windows' onsets as logistic-map-locate finds them.

    import matplotlib.pyplot as plt
    import logistic_map.plot as lmplot
    fig, (top, bottom) = plt.subplots(2, 1, sharex=True)
    lmplot.diagram(top, "3.82", "3.86", 1000, points=1000, cells=(1000, 600))
    lmplot.marks(top, windows=12)
    lmplot.lyapunov(bottom, "3.82", "3.86", 1000)

Each function takes the arguments of the module's function of the same
values (density, measure, cascade and windows) and passes the rest to
matplotlib.
"""

import matplotlib.colors
import numpy

import logistic_map

# The rows of the cascade whose doublings marks() draws: beyond them the
# lines are closer than any figure resolves.
CASCADE_ROWS = 12


def diagram(ax, r_from, r_to, r_count, x0=0.3, skip=1000, points=100, cells=(1200, 800),
            x_from=0, x_to=1, threads=None, *, cmap="gray_r", colorbar=True, **image):
    """The density counts of logistic_map.density as an image on ax, each
    cell between the edges density() gives, so every count lies where the
    sweep counted it; shaded on a log scale, white where a cell counts
    nothing.  colorbar: a colour bar beside ax, labelled as the program's.
    The image's array is the counts themselves.  Returns (image, counts,
    r_edges, x_edges)."""
    counts, r_edges, x_edges = logistic_map.density(
        r_from, r_to, r_count, x0=x0, skip=skip, points=points, cells=cells, x_from=x_from,
        x_to=x_to, threads=threads)
    shown = numpy.ma.masked_equal(counts, 0)
    most = max(int(counts.max()), 1)
    norm = matplotlib.colors.LogNorm(vmin=0.5, vmax=max(most, 1))
    drawn = ax.pcolorfast(r_edges, x_edges, shown, cmap=cmap, norm=norm, **image)
    ax.set_xlim(r_edges[0], r_edges[-1])
    ax.set_ylim(x_edges[0], x_edges[-1])
    ax.set_xlabel("r")
    ax.set_ylabel(f"x(n), n = {skip} to {skip + points - 1}")
    if colorbar:
        ax.figure.colorbar(drawn, ax=ax, label="points of an r in the cell")
    return drawn, counts, r_edges, x_edges


def lyapunov(ax, r_from, r_to, r_count, x0=0.3, skip=1000, points=10000, threads=None,
             **line):
    """The Lyapunov exponent of each r, as logistic_map.measure gives it,
    with a line at 0.  Returns (line, records)."""
    records = logistic_map.measure(r_from, r_to, r_count, x0=x0, skip=skip, points=points,
                                   threads=threads)
    style = {"color": "black", "linewidth": 0.6, **line}
    (drawn,) = ax.plot(records["r"].astype(float), records["lyapunov"], **style)
    ax.axhline(0, color="grey", linewidth=0.5)
    ax.set_xlabel("r")
    ax.set_ylabel("λ")
    return drawn, records


def _in_range(low, high, values):
    return [float(v) for v in values if low <= float(v) <= high]


def marks(ax, cascade=True, windows=7, r_from=None, r_to=None, *, label=True):
    """Vertical lines on ax: red at each period doubling r_k of the cascade
    (rows 1 to 12 of logistic_map.cascade) and blue at the onset of each
    window of period 3 to windows (logistic_map.windows; 0 or None for
    none), labelled with its period, for the r from r_from to r_to (by
    default ax's range).  Returns the located r of each kind, as
    {"cascade": [...], "windows": [(period, r), ...]}, empty where nothing
    lies in the range."""
    low, high = sorted(ax.get_xlim())
    low = low if r_from is None else float(r_from)
    high = high if r_to is None else float(r_to)
    found = {"cascade": [], "windows": []}
    if cascade:
        rows, _ = logistic_map.cascade(CASCADE_ROWS, digits=17)
        found["cascade"] = _in_range(low, high, rows["onset"][1:])
        for r in found["cascade"]:
            ax.axvline(r, color="red", linewidth=0.6)
    for period in range(3, (windows or 2) + 1):
        located = logistic_map.windows(period, r_from=repr(low), r_to=repr(high), digits=17)
        for r in _in_range(low, high, located["onset"]):
            found["windows"].append((period, r))
            ax.axvline(r, color="blue", linewidth=0.6)
            if label:
                ax.annotate(str(period), (r, 1), xycoords=("data", "axes fraction"),
                            xytext=(2, -2), textcoords="offset points", va="top",
                            color="blue", fontsize="small")
    return found
