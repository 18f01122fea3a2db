// The measures of an orbit, --digits and the density's x window: known
// windows of r, exact edges of the period's tolerance, the same bytes on
// every platform and for any number of threads, 21 digits read back, and
// the window's counts against the whole matrix's.
#include "measure/measure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "map/logistic_map.h"
#include "map/orbit.h"
#include "measure/attracting_cycle.h"
#include "measure/lyapunov.h"
#include "support/test_support.h"
#include "sweep/rows.h"
#include "sweep/test_support.h"
#include "text/significant_text.h"
#include "text/whole_real.h"

namespace {

std::vector<extended_real> orbit_points(const char* r, std::int32_t skip, std::int32_t points) {
  std::vector<extended_real> values(static_cast<std::size_t>(points));
  logistic_orbit orbit(read_whole_real(r).value, read_whole_real("0.3").value, skip);
  orbit.fill(values);
  return values;
}

struct window_case {
  const char* r;
  int period;
  int cycle;
};

void PrintTo(const window_case& c, std::ostream* os) { *os << "r = " << c.r; }

class MeasurePeriod : public testing::TestWithParam<window_case> {};

// The periods of the known windows, and cycles that the dialogue's own
// runs confirm: x(N + cycle) is x(N) in all bits and no earlier x(N + p) is.
TEST_P(MeasurePeriod, OfKnownWindowsAndCyclesOfTheProgramsRuns) {
  const window_case& c = GetParam();
  constexpr std::int32_t skip = 20000, points = 1000;
  const orbit_measures m =
      measure_orbit(read_whole_real(c.r).value, orbit_points(c.r, skip, points));
  EXPECT_EQ(c.period, m.period);
  EXPECT_EQ(c.cycle, m.cycle);
  const extended_real r = read_whole_real(c.r).value;
  const extended_real x0 = read_whole_real("0.3").value;
  const extended_real first = iterate_logistic_map(r, x0, skip);
  for (int p = 1; p <= c.cycle; ++p) {
    EXPECT_EQ(p == c.cycle, identical(first, iterate_logistic_map(r, x0, skip + p))) << p;
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, MeasurePeriod,
                         testing::Values(window_case{"2.8", 1, 2}, window_case{"3.2", 2, 2},
                                         window_case{"3.5", 4, 4}, window_case{"3.55", 8, 8},
                                         window_case{"3.83", 3, 3}, window_case{"-1.5", 4, 8},
                                         window_case{"3.9", 0, 0}, window_case{"4", 0, 0}));

extended_real value(std::uint16_t biased, std::uint64_t significand, bool negative = false) {
  return make_extended({negative, biased, significand});
}

constexpr std::uint16_t bias = 16383;
constexpr std::uint64_t top = std::uint64_t{1} << 63;

struct tolerance_case {
  const char* name;
  extended_real a;
  extended_real b;
  int period;  // of a, b, a, b, ...
};

void PrintTo(const tolerance_case& c, std::ostream* os) { *os << c.name; }

class MeasureTolerance : public testing::TestWithParam<tolerance_case> {};

// Two values alternating are period 1 exactly when they are within the
// tolerance: at its edge, one unit in the last place beyond it, and with a
// tiny value whose bits fall far below the larger one's.
TEST_P(MeasureTolerance, IsDecidedExactly) {
  const tolerance_case& c = GetParam();
  const std::vector<extended_real> points = {c.a, c.b, c.a, c.b, c.a, c.b};
  EXPECT_EQ(c.period, attractor_period(points));
}

INSTANTIATE_TEST_SUITE_P(
    Edges, MeasureTolerance,
    testing::Values(
        // 0.5 and 0.5 + 2^-40: at the bound 2^-40; one unit more is beyond it.
        tolerance_case{"0.5, 0.5 + 2^-40", value(bias - 1, top), value(bias - 1, top | top >> 39),
                       1},
        tolerance_case{"0.5, 0.5 + 2^-40 + 2^-64", value(bias - 1, top),
                       value(bias - 1, top | top >> 39 | 1), 2},
        // Above 1 the bound is relative: 2^-40 (2 + 2^-39) for 2 and 2 + 2^-39.
        tolerance_case{"2, 2 + 2^-39", value(bias + 1, top), value(bias + 1, top | top >> 40), 1},
        tolerance_case{"2, 2 + 2^-39 + 2^-62", value(bias + 1, top),
                       value(bias + 1, top | top >> 40 | 1), 2},
        // 2^-40 and -2^-200 are 2^-40 + 2^-200 apart, beyond; +2^-200 is within.
        tolerance_case{"2^-40, -2^-200", value(bias - 40, top), value(bias - 200, top, true), 2},
        tolerance_case{"2^-40, 2^-200", value(bias - 40, top), value(bias - 200, top), 1},
        tolerance_case{"2^-41, -2^-41", value(bias - 41, top), value(bias - 41, top, true), 1},
        tolerance_case{"0, -0", value(0, 0), value(0, 0, true), 1},
        tolerance_case{"NaN, NaN", unread_extended(), unread_extended(), 0},
        tolerance_case{"inf, inf", value(0x7FFF, top), value(0x7FFF, top), 0}));

TEST(MeasurePeriod, CandidateIsAtMostHalfThePoints) {
  const extended_real half = value(bias - 1, top), quarter = value(bias - 2, top);
  EXPECT_EQ(2, attractor_period(std::vector{half, quarter, half, quarter}));
  EXPECT_EQ(0, attractor_period(std::vector{half, quarter, half}));
  EXPECT_EQ(2, cycle_length(std::vector{half, quarter, half}));
  EXPECT_EQ(0, measure_orbit(half, std::vector{half}).period);
}

struct run_again_case {
  const char* r;
  const char* x0;
  std::int64_t skip;
  std::size_t points;
};

void PrintTo(const run_again_case& c, std::ostream* os) {
  *os << "r = " << c.r << ", x0 = " << c.x0 << ", skip " << c.skip << ", " << c.points << " points";
}

class MeasureRunAgain : public testing::TestWithParam<run_again_case> {};

// Measured without holding the orbit, run again for each pass, the measures
// are those of the orbit held whole, bit for bit, whichever way a candidate
// period is checked: against the held head (up to 2^16 points), a ring of
// the last p points, or the orbit run again beside; and whether the turn
// the orbit repeats fits in the head, so that the rest is copied from it,
// or not.
TEST_P(MeasureRunAgain, GivesTheMeasuresOfTheHeldOrbit) {
  const run_again_case& c = GetParam();
  const extended_real r = read_whole_real(c.r).value;
  logistic_orbit orbit(r, read_whole_real(c.x0).value, c.skip);
  const extended_real first = orbit.next();
  std::vector<extended_real> points(c.points);
  orbit.fill(points);
  const orbit_measures held = measure_orbit(r, points);
  const std::span<const extended_real> tail =
      std::span(points).last(std::min(points.size(), approach_tail_points));
  for (const std::size_t head :
       {std::size_t{0}, std::size_t{1}, std::size_t{3}, held_head_points}) {
    const orbit_scan scan = scan_orbit(r, first, c.points, head);
    EXPECT_EQ(attractor_period(points), scan.period) << head;
    EXPECT_EQ(cycle_length(points), scan.cycle) << head;
    ASSERT_EQ(tail.size(), scan.tail.size()) << head;
    for (std::size_t k = 0; k < tail.size(); ++k) EXPECT_IDENTICAL(tail[k], scan.tail[k]) << k;
    const orbit_measures again = measure_orbit_run_again(r, first, c.points, head);
    EXPECT_EQ(held.period, again.period) << head;
    EXPECT_EQ(held.cycle, again.cycle) << head;
    EXPECT_IDENTICAL(held.multiplier, again.multiplier) << head;
    EXPECT_EQ(held.exponent_points.size(), again.exponent_points.size()) << head;
    EXPECT_EQ(held.lyapunov_text(21), again.lyapunov_text(21)) << head;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(held.lyapunov()),
              std::bit_cast<std::uint64_t>(again.lyapunov()))
        << head;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Orbits, MeasureRunAgain,
    testing::Values(
        // Settled cycles, their orbits past the held head; a chaotic one
        // across many chunks; one chunk and a point.
        run_again_case{"3.5", "0.3", 1000, 70000}, run_again_case{"3.83", "0.3", 1000, 70001},
        run_again_case{"-1.5", "0.3", 1000, 9000}, run_again_case{"3.9", "0.3", 1000, 70000},
        run_again_case{"3.7", "0.3", 0, 4097},
        // Orbits that repeat themselves in all 80 bits with a turn of 2p
        // points, one from the start and one only after 517 points, whole
        // turns and one point more: read round the turn, not run on.
        run_again_case{"2.8", "0.3", 1000, 70000}, run_again_case{"3.44", "0.3", 1100, 70001},
        // Right after a doubling, closing in slowly; below the fold of the
        // 3-cycle, intermittent; the period skip.
        run_again_case{"3.569691610801396714288269", "0.3", 100000, 20000},
        run_again_case{"3.828427124746180097603377", "0.3", 1000, 30000},
        run_again_case{"3.2", "0.3", 10000000000, 100},
        // The +-x0 orbit of r = -1, whose exponent settles only from the
        // product; a point at 1/2, r = 0, and orbits that leave the reals.
        run_again_case{"-1", "1e-300", 0, 1000}, run_again_case{"2", "0.5", 0, 3},
        run_again_case{"0", "0.3", 0, 5}, run_again_case{"4.5", "0.3", 20, 12},
        run_again_case{"4.5", "0.3", 3000, 10},
        // The shortest orbits.
        run_again_case{"3.83", "0.3", 0, 1}, run_again_case{"3.83", "0.3", 0, 2},
        run_again_case{"3.2", "0.3", 1000, 3}));

// The rows of orbits longer than the sweep holds, run again rather than held,
// are the rows of the same orbits held whole.
TEST(MeasureRows, OfOrbitsRunAgainAreThoseOfTheHeldOrbits) {
  for (const char* r : {"3.5", "3.9", "-1.5"}) {
    for (const std::int32_t points : {65537, 100003}) {
      const std::string held_row =
          measure_row(std::string(r) + "\t0.3\t", 1000, read_whole_real(r).value,
                      orbit_points(r, 1000, points), 21);
      EXPECT_EQ(held_row,
                lines_of(sweep_output(std::string("--r ") + r + " --skip 1000 --points " +
                                      std::to_string(points) + " --measure --digits 21"))[1] +
                    "\n")
          << r << ", " << points;
    }
  }
}

// The same bytes on every platform the tests run on, with the processor's
// format or the software one: the rows of the orbits r = 2.8 to 4 with
// x0 = 0.3, 100000 steps skipped and 100000 points, and shorter runs to 21
// digits, chaotic, periodic, negative r and beyond 4.
TEST(MeasureRows, AreTheseBytesOnEveryPlatform) {
  std::string rows;
  for (const char* r : {"2.8", "3.2", "3.5", "3.55", "3.83", "3.9", "4", "-1.5"}) {
    rows += lines_of(sweep_output(std::string("--r ") + r +
                                  " --skip 100000 --points 100000 --measure"))[1] +
            "\n";
  }
  EXPECT_EQ(
      "2.8\t0.3\t100000\t100000\t1\t2\t-0.223144\t-0.8\n"
      "3.2\t0.3\t100000\t100000\t2\t2\t-0.916291\t0.16\n"
      "3.5\t0.3\t100000\t100000\t4\t4\t-0.872507\t-0.0305\n"
      "3.55\t0.3\t100000\t100000\t8\t8\t-0.0998922\t0.449717\n"
      "3.83\t0.3\t100000\t100000\t3\t3\t-0.369674\t0.329882\n"
      "3.9\t0.3\t100000\t100000\t0\t0\t0.495958\tnan\n"
      "4\t0.3\t100000\t100000\t0\t0\t0.693142\tnan\n"
      "-1.5\t0.3\t100000\t100000\t4\t8\t-0.872507\t-0.0305\n",
      rows);
  EXPECT_EQ(
      "# r\tx0\tn\tpoints\tperiod\tcycle\tlyapunov\tmultiplier\n"
      "3.5\t0.3\t1000\t2000\t4\t4\t-0.872507345779424977541\t-0.0304999759736671276714\n"
      "3.7\t0.3\t1000\t2000\t0\t0\t0.354858313548086073944\tnan\n"
      "3.9\t0.3\t1000\t2000\t0\t0\t0.488418472874573040333\tnan\n",
      sweep_output(
          "--from 3.5 --to 3.9 --r-count 3 --skip 1000 --points 2000 --measure --digits 21"));
  EXPECT_EQ(
      "# r\tx0\tn\tpoints\tperiod\tcycle\tlyapunov\tmultiplier\n"
      "-1.9\t0.3\t20\t12\t0\t0\t0.307755451721001720767\tnan\n"
      "4.5\t0.3\t20\t12\t0\t0\tnan\tnan\n",
      sweep_output("--from -1.9 --to 4.5 --r-count 2 --skip 20 --points 12 --measure --digits 21"));
}

// The rows a researcher reads off at the doublings, with the long skip
// (r4 = 3.5644072660954... -+ 10^-6: period 8 below, 16 above, each
// multiplier near -1 or 1), and the exponents far below 2^-121 written
// whole: the same bytes on every platform.
TEST(MeasureRows, AtTheDoublingsAndForSmallExponentsAreTheseBytes) {
  std::string rows;
  for (const char* r :
       {"2.8", "3.2", "3.5", "3.83", "3.9", "3.5644062660954325978", "3.5644082660954325978"}) {
    rows += lines_of(sweep_output(std::string("--r ") + r +
                                  " --skip 1000000 --points 100000 --measure"))[1] +
            "\n";
  }
  EXPECT_EQ(
      "2.8\t0.3\t1000000\t100000\t1\t2\t-0.223144\t-0.8\n"
      "3.2\t0.3\t1000000\t100000\t2\t2\t-0.916291\t0.16\n"
      "3.5\t0.3\t1000000\t100000\t4\t4\t-0.872507\t-0.0305\n"
      "3.83\t0.3\t1000000\t100000\t3\t3\t-0.369674\t0.329882\n"
      "3.9\t0.3\t1000000\t100000\t0\t0\t0.497569\tnan\n"
      "3.5644062660954325978\t0.3\t1000000\t100000\t8\t0\t-1.3284e-05\t-0.999894\n"
      "3.5644082660954325978\t0.3\t1000000\t100000\t16\t16\t-2.65728e-05\t0.999575\n",
      rows);
  rows.clear();
  for (const char* options :
       {"--r -1 --x0 1e-20 --skip 0 --points 1000", "--r 1 --x0 1e-40 --skip 0 --points 1",
        "--r 1 --x0 1e-100 --skip 0 --points 1", "--r 1 --x0 1e-300 --skip 0 --points 1",
        "--r 1 --x0 1e-30 --skip 0 --points 1 --digits 21",
        "--r 2.115991506401398608225306 --x0 0 --skip 0 --points 1"}) {
    rows += lines_of(sweep_output(std::string(options) + " --measure"))[1] + "\n";
  }
  EXPECT_EQ(
      "-1\t1e-20\t0\t1000\t1\t2\t-2e-40\t-1\n"
      "1\t1e-40\t0\t1\t0\t0\t-2e-40\tnan\n"
      "1\t1e-100\t0\t1\t0\t0\t-2e-100\tnan\n"
      "1\t1e-300\t0\t1\t0\t0\t-2e-300\tnan\n"
      "1\t1e-30\t0\t1\t0\t0\t-2.00000000000000000006e-30\tnan\n"
      "2.115991506401398608225306\t0\t0\t1\t0\t0\t0.749523\tnan\n",
      rows);
}

// The exponent of a periodic orbit is its mean over whole turns of the
// cycle: 100,000 points of the 3-cycle at r = 3.83 (33,333 turns and one
// point) give what 99,999 give, to every digit, and so do two turns.
TEST(MeasureRows, ExponentIsOverWholeTurns) {
  for (const char* digits : {"", " --digits 21"}) {
    const auto lyapunov = [digits](const char* points) {
      const std::string row = lines_of(sweep_output(
          std::string("--r 3.83 --skip 100000 --measure --points ") + points + digits))[1];
      std::vector<std::string> columns;
      std::istringstream fields(row);
      for (std::string field; std::getline(fields, field, '\t');) columns.push_back(field);
      EXPECT_EQ("3", columns[4]) << row;
      return columns[6];
    };
    EXPECT_EQ(lyapunov("99999"), lyapunov("100000")) << digits;
    EXPECT_EQ(lyapunov("99999"), lyapunov("6")) << digits;
  }
  const extended_real r = read_whole_real("3.83").value;
  const std::vector<extended_real> points = orbit_points("3.83", 100000, 100);
  EXPECT_EQ(99u, lyapunov_points(points, 3).size());
  EXPECT_EQ(100u, lyapunov_points(points, 0).size());
  EXPECT_EQ(lyapunov_value(r, lyapunov_points(points, 3)), measure_orbit(r, points).lyapunov());
}

// --skip to 2^63 - 1: the period skip steps over whole cycles, so 10^10
// steps at r = 3.2 end where 1000 do (10^10 - 1000 is a whole number of
// turns of its 2-cycle), and the rows count n on past 2^32.
TEST(SweepSkip, GoesBeyond32BitsOverWholeCycles) {
  const auto x_column = [](const std::string& output) {
    std::string values;
    for (const std::string& row : lines_of(output)) {
      if (row[0] != '#') values += row.substr(row.rfind('\t')) + "\n";
    }
    return values;
  };
  EXPECT_EQ(x_column(sweep_output("--r 3.2 --skip 1000 --points 4 --digits 21")),
            x_column(sweep_output("--r 3.2 --skip 10000000000 --points 4 --digits 21")));
  EXPECT_EQ("3.2\t0.3\t10000000000\t100\t2\t2\t-0.916291\t0.16",
            lines_of(sweep_output("--r 3.2 --skip 10000000000 --measure"))[1]);
  const std::vector<std::string> last =
      lines_of(sweep_output("--r 3.2 --skip 9223372036854775806 --points 2"));
  ASSERT_EQ(3u, last.size());
  EXPECT_EQ("3.2\t0.3\t9223372036854775807\t", last[2].substr(0, 28));
}

TEST(MeasureRows, AreTheSameBytesWhateverTheThreads) {
  for (const std::string grid :
       {"--from 2.9 --to 4 --r-count 300 --points 50 --measure",
        "--from 3.5 --to 4 --r-count 5 --points 3000 --measure --digits 17"}) {
    const std::string one_thread = sweep_output(grid + " --threads 1");
    EXPECT_EQ(one_thread, sweep_output(grid + " --threads 3")) << grid;
    EXPECT_EQ(one_thread, sweep_output(grid + " --threads 8")) << grid;
  }
}

// --steps is the old name of --r-count: the same table.
TEST(SweepOptionNames, TheOldNameGivesTheSameTable) {
  EXPECT_EQ(sweep_output("--from 3 --to 4 --r-count 7 --points 3"),
            sweep_output("--from 3 --to 4 --steps 7 --points 3"));
  EXPECT_EQ(sweep_output("--from 3.7 --to 3.7 --r-count 1 --points 3"),
            sweep_output("--r 3.7 --points 3"));
}

// 21 digits name each extended value: the text read back is the value, in
// the reader and as the sweep's --x0, whose first row is x0 itself.
TEST(SweepDigits, TwentyOneReadBackBitForBit) {
  std::vector<extended_real> values = orbit_points("3.9", 0, 300);
  for (const std::uint16_t biased : {std::uint16_t{1}, std::uint16_t{0x7FFE}}) {
    values.push_back(value(biased, top | 0x123456789ABCDEFu));
  }
  values.push_back(value(0, 1));  // the smallest subnormal
  for (const extended_real x : values) {
    const std::string text = significant_text(x, 21);
    EXPECT_IDENTICAL(x, read_whole_real(text).value) << text;
  }
  for (std::size_t k = 0; k < 300; k += 37) {
    const std::string text = significant_text(values[k], 21);
    const std::vector<std::string> rows =
        lines_of(sweep_output("--r 3.9 --x0 " + text + " --skip 0 --points 2 --digits 21"));
    ASSERT_EQ(3u, rows.size());
    EXPECT_EQ("3.9\t" + text + "\t0\t" + text, rows[1]);
    EXPECT_EQ("3.9\t" + text + "\t1\t" + significant_text(values[k + 1], 21), rows[2]);
  }
}

// Rows of --digits in %g's style, with ties to even.
TEST(SweepDigits, WriteTheRowsInGStyle) {
  EXPECT_EQ(
      "# r\tx0\tn\tx(n)\n"
      "4\t0.5\t0\t0.5\n"
      "4\t0.5\t1\t1\n"
      "4\t0.5\t2\t0\n",
      sweep_output("--r 4 --x0 0.5 --skip 0 --points 3 --digits 3"));
  EXPECT_EQ(
      "# r\tx0\tn\tx(n)\n"
      "2\t0.125\t0\t0.12\n"
      "2\t0.125\t1\t0.22\n",
      sweep_output("--r 2 --x0 0.125 --skip 0 --points 2 --digits 2"));
  EXPECT_EQ("# r\tx0\tn\tx(n)\n1\t1e-30\t0\t1e-30\n",
            sweep_output("--r 1 --x0 1e-30 --skip 0 --points 1 --digits 3"));
  EXPECT_EQ("# r\tx0\tn\tx(n)\n1\t123456\t0\t1.23e+05\n",
            sweep_output("--r 1 --x0 123456 --skip 0 --points 1 --digits 3"));
}

// The rows of a window are the whole matrix's rows over the same x: [0.45,
// 0.53) in 8 rows are rows 45 to 52 of [0, 1) in 100, edge for edge.
TEST(DensityWindow, CountsAsTheWholeMatrixOverItsRows) {
  const std::string grid = "--from 3.84 --to 3.86 --r-count 40 --skip 500 --points 400";
  const std::vector<std::string> whole = lines_of(sweep_output(grid + " --density 10x100"));
  const std::vector<std::string> window =
      lines_of(sweep_output(grid + " --density 10x8 --x-from 0.45 --x-to 0.53"));
  ASSERT_EQ(101u, whole.size());
  ASSERT_EQ(9u, window.size());
  EXPECT_EQ("# density: 10 columns of r from 3.84 to 3.86, 8 rows of x(n) from 0.45 to 0.53",
            window[0]);
  for (std::size_t row = 0; row < 8; ++row) EXPECT_EQ(whole[46 + row], window[1 + row]) << row;
  EXPECT_NE(std::string(9, '0'), window[4].substr(0, 9));
}

// A window below 0, for the orbits of negative r, and one that ends at 1:
// the counts add up to the points inside, 1 itself outside.
TEST(DensityWindow, CountsThePointsInsideItOnly) {
  const auto total = [](const std::string& output) {
    std::uint64_t sum = 0;
    std::istringstream in(output.substr(output.find('\n') + 1));
    for (std::uint64_t count = 0; in >> count;) sum += count;
    return sum;
  };
  EXPECT_EQ(
      2u,
      total(sweep_output("--r 4 --x0 0.5 --skip 0 --points 3 --density 1x4 --x-from 0 --x-to 1")));
  EXPECT_EQ(3u, total(sweep_output("--r 4 --x0 0.5 --skip 0 --points 3 --density 1x4")));
  const std::string negative = "--r -1.5 --skip 1000 --points 400";
  std::uint64_t inside = 0;
  for (const std::string& row : lines_of(sweep_output(negative))) {
    if (row[0] == '#') continue;
    const double x = std::stod(row.substr(row.rfind('\t') + 1));
    if (x >= -0.5 && x < 0.25) ++inside;
  }
  EXPECT_LT(0u, inside);
  EXPECT_EQ(inside, total(sweep_output(negative + " --density 1x7 --x-from -0.5 --x-to 0.25")));
}

}  // namespace
