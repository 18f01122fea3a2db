// The density matrix: which cell each point falls in, computed exactly, and
// the matrix's text, the same whatever the threads and shards.
#include "sweep/density.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "map/logistic_map.h"
#include "support/test_support.h"
#include "sweep/test_support.h"

namespace {

struct row_case {
  const char* name;
  std::uint64_t bits;  // the binary64 value
  std::int32_t rows;
  std::optional<std::int32_t> row;
};

void PrintTo(const row_case& c, std::ostream* os) { *os << c.name << " in " << c.rows << " rows"; }

class DensityRow : public testing::TestWithParam<row_case> {};

TEST_P(DensityRow, IsTheFloorOfTheExactProduct) {
  const row_case& c = GetParam();
  EXPECT_EQ(c.row, density_row(std::bit_cast<double>(c.bits), c.rows));
}

constexpr std::optional<std::int32_t> uncounted = std::nullopt;

// 1/3, 2/3 and 0.7 are the binary64 values just below the fractions: their
// products with 3 and 10 round up to the next integer in binary64, so a
// floating-point floor would put them one row too high.
INSTANTIATE_TEST_SUITE_P(
    Values, DensityRow,
    testing::Values(
        row_case{"0", 0, 800, 0}, row_case{"-0", 0x8000000000000000u, 800, 0},
        row_case{"smallest subnormal", 1, 10000, 0},
        row_case{"smallest normal", 0x0010000000000000u, 10000, 0},
        row_case{"0.5", 0x3FE0000000000000u, 3, 1}, row_case{"0.5", 0x3FE0000000000000u, 2, 1},
        row_case{"1/3", 0x3FD5555555555555u, 3, 0}, row_case{"2/3", 0x3FE5555555555555u, 3, 1},
        row_case{"0.7", 0x3FE6666666666666u, 10, 6}, row_case{"0.1", 0x3FB999999999999Au, 10, 1},
        row_case{"largest below 1", 0x3FEFFFFFFFFFFFFFu, 10000, 9999},
        row_case{"1", 0x3FF0000000000000u, 10000, 9999}, row_case{"1", 0x3FF0000000000000u, 1, 0},
        row_case{"smallest above 1", 0x3FF0000000000001u, 10000, uncounted},
        row_case{"-smallest subnormal", 0x8000000000000001u, 10000, uncounted},
        row_case{"-0.5", 0xBFE0000000000000u, 10, uncounted},
        row_case{"inf", 0x7FF0000000000000u, 10, uncounted},
        row_case{"-inf", 0xFFF0000000000000u, 10, uncounted},
        row_case{"nan", 0x7FF8000000000000u, 10, uncounted},
        row_case{"-nan", 0xFFF8000000000000u, 10, uncounted}));

// A column of the matrix that points are counted into one at a time.
class point_column {
 public:
  explicit point_column(std::int32_t rows)
      : rows_(rows), counts_(static_cast<std::size_t>(rows)), zeros_(counts_.size()) {}
  std::uint64_t* counts() { return counts_.data(); }

  // Whether the column holds x in density_row's row for it and nothing
  // else (nothing at all where density_row counts no row); the point is
  // taken out again, so that the column is empty for the next.  A point in
  // a wrong row leaves its own row empty, unless a second count put one
  // there too: the whole column is looked at for that after every value
  // density_row does not count and every 64th that it does, so that the
  // hundreds of thousands of checks below do not each read all 10,000 rows
  // under an emulator.  The last check's failure may then name a later
  // value than the one counted twice.
  testing::AssertionResult holds_one_point_of(double x) {
    const auto row = density_row(x, rows_);
    if (row) {
      std::uint64_t& cell = counts_[static_cast<std::size_t>(*row)];
      if (cell != 1) return testing::AssertionFailure() << "row " << *row << " holds " << cell;
      cell = 0;
      if (++unread_ < 64) return testing::AssertionSuccess();
    }
    return holds_nothing();
  }

  // Whether no row holds a point.
  testing::AssertionResult holds_nothing() {
    unread_ = 0;
    if (std::memcmp(counts_.data(), zeros_.data(), counts_.size() * sizeof(std::uint64_t)) == 0) {
      return testing::AssertionSuccess();
    }
    const auto stray =
        std::find_if(counts_.begin(), counts_.end(), [](std::uint64_t n) { return n != 0; });
    return testing::AssertionFailure() << "row " << stray - counts_.begin() << " holds " << *stray
                                       << ", counted here or since the column was last read";
  }

 private:
  std::int32_t rows_;
  std::vector<std::uint64_t> counts_;
  const std::vector<std::uint64_t> zeros_;
  int unread_ = 0;  // the checks of one row since the whole column was read
};

// The counting's shortcut, a rounded product, against density_row where it
// is most likely to go wrong: the values within a few units of every k /
// rows (products that round onto, or just off, an integer), whole binades'
// edges, and the values density_row does not count or puts in a row of
// its own.
TEST(DensityRows, CountEachPointInTheRowOfDensityRow) {
  std::vector<double> values;
  // 0, -0, 1, -1, 0.5, the least and greatest subnormals, the least normal,
  // the neighbours of 1, the infinities and NaNs; negative values whose
  // products truncate to row 0 (-2^-1074, -2^-24, the neighbour of -1), and
  // products beyond any 32-bit row (2^31, just below -2^31).
  for (const std::uint64_t bits : std::initializer_list<std::uint64_t>{
           0x0000000000000000u, 0x8000000000000000u, 0x3FF0000000000000u, 0xBFF0000000000000u,
           0x3FE0000000000000u, 0x0000000000000001u, 0x000FFFFFFFFFFFFFu, 0x0010000000000000u,
           0x3FEFFFFFFFFFFFFFu, 0x3FF0000000000001u, 0x7FF0000000000000u, 0x7FF8000000000000u,
           0xFFF8000000000000u, 0xFFF0000000000000u, 0x8000000000000001u, 0xBE70000000000000u,
           0xBFEFFFFFFFFFFFFFu, 0x41E0000000000000u, 0xC1E0000000000001u}) {
    values.push_back(std::bit_cast<double>(bits));
  }
  for (int exponent = -1074; exponent < 0; exponent += 7) {
    values.push_back(std::ldexp(1.0, exponent));
  }
  for (const std::int32_t rows : {1, 3, 7, 10, 800, 1200, 9973, 10000}) {
    std::vector<double> near = values;
    const std::int32_t stride = std::max(1, rows / 500);
    for (std::int32_t k = 0; k <= rows; k += stride) {
      // Any value near k / rows: its own rounding does not matter.
      double x = static_cast<double>(k) / rows;
      for (int step = 0; step < 4; ++step) x = std::nextafter(x, 0.0);
      for (int step = 0; step < 9; ++step, x = std::nextafter(x, 2.0)) near.push_back(x);
    }
    const density_rows counter(rows);
    point_column column(rows);
    for (const double x : near) {
      counter.count(column.counts(), x);
      ASSERT_TRUE(column.holds_one_point_of(x)) << std::hexfloat << x << " in " << rows << " rows";
    }
    ASSERT_TRUE(column.holds_nothing()) << "in " << rows << " rows";
    // Two at a time, each into its own column: every value beside one
    // counted the fast way and beside one that is not.
    point_column other(rows);
    for (const double x : near) {
      for (const double y : {0.5, -0.0, x, std::nextafter(x, 0.0)}) {
        counter.count_two(column.counts(), x, other.counts(), y);
        ASSERT_TRUE(column.holds_one_point_of(x))
            << std::hexfloat << x << " beside " << y << " in " << rows;
        ASSERT_TRUE(other.holds_one_point_of(y))
            << std::hexfloat << y << " beside " << x << " in " << rows;
      }
    }
    ASSERT_TRUE(column.holds_nothing()) << "in " << rows << " rows";
    ASSERT_TRUE(other.holds_nothing()) << "in " << rows << " rows";
  }
}

TEST(DensityColumn, IsTheFloorOfTheRIndexScaled) {
  EXPECT_EQ(0, density_column(0, 4000, 1200));
  EXPECT_EQ(0, density_column(3, 4000, 1200));  // 3 * 1200 / 4000 = 0.9
  EXPECT_EQ(1, density_column(4, 4000, 1200));  // 1.2
  EXPECT_EQ(1199, density_column(3999, 4000, 1200));
  EXPECT_EQ(6, density_column(2, 3, 10));  // more columns than r values: some stay empty
  EXPECT_EQ(9999, density_column(2147483646, 2147483647, 10000));
}

// The rows' counts as numbers, the first row first.
std::vector<std::vector<std::uint64_t>> counts_of(const std::vector<std::string>& lines) {
  std::vector<std::vector<std::uint64_t>> counts;
  for (std::size_t k = 1; k < lines.size(); ++k) {
    std::istringstream in(lines[k]);
    counts.emplace_back();
    for (std::uint64_t count; in >> count;) counts.back().push_back(count);
  }
  return counts;
}

// r = 0, 2 and 4 from x0 = 0.5, exact in binary: r = 0 gives 0.5, 0, 0;
// r = 2 stays at 0.5; r = 4 gives 0.5, 1, 0.  r = 4.5 leaves [0, 1] at once
// (1.125, then negative values down to -inf): only its x0 counts.
TEST(DensityMatrix, OfAKnownGrid) {
  EXPECT_EQ(
      "# density: 3 columns of r from 0 to 4, 4 rows of x(n) from 0 to 1\n"
      "2 0 1\n"
      "0 0 0\n"
      "1 3 1\n"
      "0 0 1\n",
      sweep_output("--from 0 --to 4 --steps 3 --x0 0.5 --skip 0 --points 3 --density 3x4"));
  EXPECT_EQ(
      "# density: 2 columns of r from 0 to 4.5, 1 rows of x(n) from 0 to 1\n"
      "20 1\n",
      sweep_output("--from 0 --to 4.5 --steps 2 --x0 0.5 --skip 0 --points 20 --density 2x1"));
}

// Each count is the points of its cell, by the program's own iteration of
// each point narrowed as the table shows it, and with a power of two of
// rows, where x * rows is exact in binary64.
TEST(DensityMatrix, CountsEachPointInItsCell) {
  const std::string grid = "--from -0.5 --to 4.5 --steps 37 --x0 0.3 --skip 50 --points 40";
  constexpr std::size_t columns = 10, rows = 16;
  const sweep_options options = options_of(grid);
  std::vector<std::vector<std::uint64_t>> expected(rows, std::vector<std::uint64_t>(columns));
  std::uint64_t in_range = 0;
  for (std::int32_t i = 0; i < options.grid.size(); ++i) {
    const extended_real r = extended_from_text(options.grid.text(i));
    const std::size_t column =
        static_cast<std::size_t>(i) * columns / static_cast<std::size_t>(options.grid.size());
    for (std::int64_t n = options.skip; n < options.skip + options.points; ++n) {
      const double x = narrow_to_binary64(iterate_logistic_map(r, options.x0, n));
      if (!(x >= 0 && x <= 1)) continue;
      ++in_range;
      ++expected[x == 1 ? rows - 1 : static_cast<std::size_t>(x * rows)][column];
    }
  }
  const std::vector<std::string> lines = lines_of(sweep_output(grid + " --density 10x16"));
  ASSERT_EQ(1 + rows, lines.size());
  const auto counts = counts_of(lines);
  std::uint64_t total = 0;
  for (const auto& row : counts) {
    ASSERT_EQ(columns, row.size());
    for (const std::uint64_t count : row) total += count;
  }
  EXPECT_LT(in_range, 37u * 40u);  // the grid has points outside [0, 1] too
  EXPECT_EQ(in_range, total);
  EXPECT_EQ(expected, counts);
}

TEST(DensityMatrix, IsTheSameWhateverTheThreads) {
  const std::string grid = "--from 2.8 --to 4 --steps 500 --points 300 --density 120x80";
  const std::string one_thread = sweep_output(grid + " --threads 1");
  EXPECT_EQ(one_thread, sweep_output(grid + " --threads 3"));
  EXPECT_EQ(one_thread, sweep_output(grid + " --threads 8"));
}

// Each shard counts its own r values into the whole's columns; the shards'
// matrices add up to the whole's.
TEST(DensityMatrix, OfTheShardsAddUpToTheWhole) {
  const std::string grid = "--from 3.4 --to 4 --steps 50 --points 60 --density 7x9";
  const std::vector<std::string> whole = lines_of(sweep_output(grid));
  auto sum = counts_of(whole);
  for (auto& row : sum) std::fill(row.begin(), row.end(), 0);
  for (const char* shard : {"1/3", "2/3", "3/3"}) {
    const std::vector<std::string> lines = lines_of(sweep_output(grid + " --shard " + shard));
    EXPECT_EQ(whole[0], lines[0]);
    const auto counts = counts_of(lines);
    ASSERT_EQ(sum.size(), counts.size());
    for (std::size_t row = 0; row < sum.size(); ++row) {
      ASSERT_EQ(sum[row].size(), counts[row].size());
      for (std::size_t column = 0; column < sum[row].size(); ++column) {
        sum[row][column] += counts[row][column];
      }
    }
  }
  EXPECT_EQ(counts_of(whole), sum);
}

}  // namespace
