// The module logistic_map: the sweep's values, measures and density counts
// and the locator's tables for numpy, each function's arguments named as its
// program's options.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <pybind11/pybind11.h>

#include "locate/options.h"
#include "options/option_error.h"
#include "python/arguments.h"
#include "python/density_array.h"
#include "python/locate_tables.h"
#include "python/orbit_arrays.h"
#include "python/python_values.h"

namespace py = pybind11;

namespace {

// The one text of --density: (columns, rows) or a text such as "1200x800".
py::str cells_text(const py::object& cells) {
  // The pair (1200, 800) becomes "1200x800". A tuple or list of any other length falls through and
  // is handed whole to argument_text.
  if (py::isinstance<py::tuple>(cells) || py::isinstance<py::list>(cells)) {
    const py::sequence pair = cells;
    if (pair.size() == 2) return py::str(argument_text(pair[0]) + "x" + argument_text(pair[1]));
  }
  return py::str(argument_text(cells));
}

// The window of x, or none for the whole of [0, 1], which the sweep counts
// without one.
bool whole_unit_interval(const py::object& x_from, const py::object& x_to) {
  // Compares texts, not numbers, and needs both to match. Any other spelling of 0 or 1 counts as a
  // window, which density then passes on as options.
  return argument_text(x_from) == "0" && argument_text(x_to) == "1";
}

// The options of a grid of r, as sweep, measure and density take them.
std::vector<python_option> grid_options(const py::object& r_from, const py::object& r_to,
                                        const py::object& r_count, const py::object& x0,
                                        const py::object& skip, const py::object& points,
                                        const py::object& threads) {
  // The names are the program's, so r_from and r_to become "from" and "to". The list holds
  // borrowed handles that own no reference: the Python objects have to outlive it, as a call's
  // arguments do. A None stays in the list and is left out later, by with_values.
  return {{"from", r_from}, {"to", r_to},       {"r-count", r_count}, {"x0", x0},
          {"skip", skip},   {"points", points}, {"threads", threads}};
}

// The docstrings from here on are raw strings, so their line breaks and quotes reach Python's
// help() as they stand. The defaults and limits they quote are plain text that nothing checks
// against the code, so a change there has to be made here as well.
constexpr const char* module_doc =
    R"(The logistic map x(k+1) = r x(k) (1 - x(k)) in 80-bit extended precision.

Every value is the one logistic-map and logistic-map-sweep compute, bit for
bit: numpy.longdouble is the x87 format itself on x86 Linux, and holds the
same value where it is binary128; where it is binary64 the values are
rounded to it.  The located values of cascade and windows come as
logistic-map-locate prints them, and as the numbers those texts name.  r, x0 and the window of x may be given as decimal strings,
read exactly as the programs read them, or as numbers, which stand for the
shortest decimal that names them (3.9 is the decimal 3.9).  The keyword
arguments are the sweep's options: r_from, r_to, r_count, x0, skip, points,
threads, cells (--density), x_from and x_to; cascade and windows take
logistic-map-locate's: cascade, period, r_from, r_to and digits.  A refused
argument raises ValueError with the program's message; Ctrl-C stops the work
within a second and raises KeyboardInterrupt.)";

constexpr const char* orbit_doc = R"(The orbit of one r: x(skip), x(skip+1), ..., points values.

Returns a 1-D numpy array of longdouble; element k is x(skip + k) of the
orbit from x0, as `logistic-map-sweep --r R --x0 X0 --skip SKIP --points
POINTS --digits 21` writes it.)";

// With skip = 1000, column 5 of x holds x(1005) of each row's r.
constexpr const char* sweep_doc =
    R"(x(n) over a grid of r: r_count values from r_from to r_to, both included.

Returns (r, x): r the grid's values (1-D longdouble, the exact decimals the
sweep writes, read), x a 2-D longdouble array with a row an r and a column
an n, x[i, k] = x(skip + k) for r[i].  threads: the worker threads, by
default all the processors this process may use.)";

constexpr const char* measure_doc =
    R"(The measures of the orbit of each r of the grid, as --measure gives them.

Returns a structured array, a record an r: r (longdouble), period and cycle
(int32; 0 for none), multiplier (longdouble: the product of r (1 - 2 x)
over the attracting cycle, NaN where period is 0) and lyapunov (float64),
computed from the points x(skip) to x(skip + points - 1), the exponent over
whole turns of the cycle.)";

// 4294967295 is the largest uint32, the limit that density_array tests each cell against.
constexpr const char* density_doc =
    R"(The density counts of the grid: how many points fall in each cell.

cells is (columns, rows) or "COLUMNSxROWS"; x_from and x_to the window of x
the rows cover.  Returns a 2-D uint32 array of rows by columns, row 0 for x
near x_from, the rows --density writes in its order: for a picture,
matplotlib's imshow(counts, origin="lower").  OverflowError when a cell
holds more than 4294967295 points.)";

// The field names given here are the ones cascade_arrays passes to its record_builder, with _text,
// _lo and _hi added by add_values; renaming a field means changing both places. Row k = 3, for
// example, has period 8.
constexpr const char* cascade_doc =
    R"(The period-doubling cascade to row cascade (period 2^cascade), as logistic-map-locate --cascade prints it.

Returns (rows, estimate).  rows is a structured array, a record a row k =
0 ... cascade: k (int32), period (int64, 2^k), and the located values onset
(1, then the doubling r_k), superstable (R_k), delta and alpha (from k = 2)
and merging (M_k, where 2^k chaotic bands merge into 2^(k-1), from k = 1).
Each value comes four times: value_text (str) is the locator's text, only
the digits its enclosure guarantees, at most digits of them, trailing zeros
included ("-" where the value is not defined); value (longdouble) is the
number the program's reader makes of that text, NaN for "-"; value_lo and
value_hi (longdouble) are the two ends of the bracket that proves it.
estimate is a record of the locator's last lines, each value four times
as well: delta, alpha and r_infinity extrapolated from the rows (the
bracket is the estimate and its error: an estimate, not a bound), and
r_infinity_bounds, proven (above the deepest onset, below the deepest
merging).  cascade is from 0 to 20; row 20 takes seconds.  RuntimeError
for a value that cannot be enclosed.)";

// For P = 3 the word has two letters. The fixed point's word is empty, and add_texts keeps a width
// of one character for a column that holds nothing else.
constexpr const char* windows_doc =
    R"(The windows of period P whose superstable r lies in [r_from, r_to], as logistic-map-locate --period prints them.

Returns a structured array, a record a window in increasing r: period
(int32), born (str: "fold", "doubling", or "transcritical" for the fixed
point), the located values onset (where the cycle is born), superstable
(1/2 on the cycle) and doubling (multiplier -1), word (str, the P - 1
letters R and L of its kneading sequence, "" for the fixed point), and the
located value end (where the window's chaotic bands end: the interior
crisis after a fold, the merging after a doubling, 4 for the fixed point).
Each value comes four times: value_text (str) is the locator's text, only
the digits its enclosure guarantees, at most digits of them, trailing zeros
included; value (longdouble) is the number the program's reader makes of
that text; value_lo and value_hi (longdouble) the ends of its proving
bracket.
period is from 1 to 16; r_from and r_to, decimal strings or numbers as r
is for the other functions, bound the superstable r.  RuntimeError for a
value that cannot be enclosed.)";

// The 1 and 4 named here are not defaults of the Python function, whose r_from and r_to are None;
// they apply when the options are left out.
constexpr const char* entropy_doc =
    R"(The topological entropy, as logistic-map-locate --entropy prints it.

Either r alone, or r_count values of r from r_from to r_to (by default 1
and 4), spaced as sweep spaces them; r, r_from and r_to decimal strings or
numbers as elsewhere, from 0 to 4.  Returns a structured array, a record an
r: r (longdouble, the reader's value of r_text), r_text (str, the decimal
text of r), and the located value entropy four times: entropy_text (str,
only the digits its bounds guarantee, "0" where h = 0 is proven, "-" where
no digit is), entropy (longdouble, the reader's value of that text, NaN for
"-"), entropy_lo and entropy_hi (longdouble, its proven bounds).
RuntimeError where the bounds cannot be had.)";

// --entropy takes no value; the others as --name=text.
locate_options entropy_options(const py::object& r, const py::object& r_from,
                               const py::object& r_to, const py::object& r_count,
                               const py::object& digits) {
  // Built as a command line rather than through python_locate_options, because with_values gives
  // each option a text through set, and set refuses a text for an option that stands alone.
  std::vector<std::string> arguments{"--entropy"};
  // Pointers to the caller's objects, which live through the call, so no reference is taken.
  const std::pair<const char*, const py::object*> named[] = {{"--r", &r},
                                                             {"--from", &r_from},
                                                             {"--to", &r_to},
                                                             {"--r-count", &r_count},
                                                             {"--digits", &digits}};
  for (const auto& [name, value] : named) {
    // None leaves the option out, so the program's default holds. A value is joined to its name in
    // one argument: r_count = 5 gives "--r-count=5".
    if (!value->is_none()) arguments.push_back(std::string(name) + "=" + argument_text(*value));
  }
  // The views point into the strings of arguments, so they are made only once that vector is
  // complete: a later push_back could move the strings and leave the views dangling.
  const std::vector<std::string_view> views(arguments.begin(), arguments.end());
  // Dereferenced without a test: the arguments built above are --entropy and --name=text, never a
  // bare -h or --help that would ask for the usage instead of options.
  return *parse_locate_options(views);
}

}  // namespace

// The name has to match the file name of the built extension, since Python looks for an
// initialising function made from it; otherwise the import fails.
PYBIND11_MODULE(_native, m) {
  m.doc() = module_doc;
  // Without this translator an option_error would reach Python as RuntimeError, since it derives
  // from std::runtime_error. Any other exception leaves the lambda again and goes on to the next
  // translator, so pybind11's own still turn std::overflow_error into OverflowError and other
  // std::runtime_errors into RuntimeError.
  py::register_exception_translator([](std::exception_ptr failure) {
    try {
      if (failure) std::rethrow_exception(failure);
    } catch (const option_error& refused) {
      PyErr_SetString(PyExc_ValueError, refused.what());
    }
  });

  // The parameters are py::object, here and in the other functions, so that strings and numbers
  // both arrive unconverted; a double parameter would refuse a decimal string, or round it before
  // the program's reader saw it. skip is 0 by default, so the orbit starts at x0 itself, where the
  // functions over a grid skip 1000 points.
  m.def(
      "orbit",
      [](const py::object& r, const py::object& x0, const py::object& skip,
         const py::object& points) {
        // The options are made and checked before orbit_array is entered, so a refused argument
        // costs no computing.
        return orbit_array(
            python_sweep_options({{"r", r}, {"x0", x0}, {"skip", skip}, {"points", points}}));
      },
      orbit_doc, py::arg("r"), py::arg("x0") = 0.3, py::arg("skip") = 0, py::arg("points") = 1000);

  // r_from, r_to and r_count have no default, so pybind11 raises TypeError when one is left out.
  // threads = None is dropped by with_values, and the count from available_processors stands in
  // for it.
  m.def(
      "sweep",
      [](const py::object& r_from, const py::object& r_to, const py::object& r_count,
         const py::object& x0, const py::object& skip, const py::object& points,
         const py::object& threads) {
        return sweep_arrays(
            python_sweep_options(grid_options(r_from, r_to, r_count, x0, skip, points, threads)));
      },
      sweep_doc, py::arg("r_from"), py::arg("r_to"), py::arg("r_count"), py::arg("x0") = 0.3,
      py::arg("skip") = 1000, py::arg("points") = 100, py::arg("threads") = py::none());

  // Takes the same options as sweep. What is computed is chosen by calling measure_array, not by
  // an option in the list.
  m.def(
      "measure",
      [](const py::object& r_from, const py::object& r_to, const py::object& r_count,
         const py::object& x0, const py::object& skip, const py::object& points,
         const py::object& threads) {
        return measure_array(
            python_sweep_options(grid_options(r_from, r_to, r_count, x0, skip, points, threads)));
      },
      measure_doc, py::arg("r_from"), py::arg("r_to"), py::arg("r_count"), py::arg("x0") = 0.3,
      py::arg("skip") = 1000, py::arg("points") = 100, py::arg("threads") = py::none());

  m.def(
      "density",
      [](const py::object& r_from, const py::object& r_to, const py::object& r_count,
         const py::object& x0, const py::object& skip, const py::object& points,
         const py::object& cells, const py::object& x_from, const py::object& x_to,
         const py::object& threads) {
        // Kept in a local because python_option holds only a borrowed handle: a temporary made
        // inside emplace_back would be freed at the end of that statement, before
        // python_sweep_options reads it.
        const py::str density = cells_text(cells);
        std::vector<python_option> options =
            grid_options(r_from, r_to, r_count, x0, skip, points, threads);
        options.emplace_back("density", density);
        // Either end away from its default passes both: x_from = 0 with x_to = 0.5 gives --x-from
        // 0 and --x-to 0.5. For the defaults neither option is given.
        if (!whole_unit_interval(x_from, x_to)) {
          options.emplace_back("x-from", x_from);
          options.emplace_back("x-to", x_to);
        }
        // density_array reads options.density without a test; the entry added above is what
        // supplies it.
        return density_array(python_sweep_options(options));
      },
      density_doc, py::arg("r_from"), py::arg("r_to"), py::arg("r_count"), py::arg("x0") = 0.3,
      py::arg("skip") = 1000, py::arg("points") = 100, py::arg("cells") = py::make_tuple(1200, 800),
      py::arg("x_from") = 0, py::arg("x_to") = 1, py::arg("threads") = py::none());

  // cascade has no default, since it is the option that picks this table; digits limits the
  // printed digits and, through the texts, the numbers read from them, but not the brackets.
  m.def(
      "cascade",
      [](const py::object& cascade, const py::object& digits) {
        return cascade_arrays(python_locate_options({{"cascade", cascade}, {"digits", digits}}));
      },
      cascade_doc, py::arg("cascade"), py::arg("digits") = 21);

  m.def(
      "windows",
      [](const py::object& period, const py::object& r_from, const py::object& r_to,
         const py::object& digits) {
        // r_from and r_to go by the locator's names, "from" and "to", and reach window_array as
        // the bounds it passes to locate_windows.
        return window_array(python_locate_options(
            {{"period", period}, {"from", r_from}, {"to", r_to}, {"digits", digits}}));
      },
      windows_doc, py::arg("period"), py::arg("r_from") = 1, py::arg("r_to") = 4,
      py::arg("digits") = 21);

  // All but digits default to None rather than to 1, 4 or a count, so that r alone arrives with no
  // option of a grid beside it, and a grid arrives without --r. Which combinations are accepted is
  // left to parse_locate_options.
  m.def(
      "entropy",
      [](const py::object& r, const py::object& r_from, const py::object& r_to,
         const py::object& r_count, const py::object& digits) {
        return entropy_array(entropy_options(r, r_from, r_to, r_count, digits));
      },
      entropy_doc, py::arg("r") = py::none(), py::arg("r_from") = py::none(),
      py::arg("r_to") = py::none(), py::arg("r_count") = py::none(), py::arg("digits") = 21);
}
