// The sweep's workers, with two orbits side by side and the period skip,
// give the bytes of plain orbits stepped one point after the other
// (plain_sweep.h): the table, the measures and the density matrix, over
// grids that mix periodic, chaotic, diverging and superstable r, with odd
// counts of r so that a lane runs alone at the end of a unit of work.  The
// table and the measures pair the r values of a unit of work, which holds
// several when the grid has at least eight r values a thread.
#include <gtest/gtest.h>

#include <string>

#include "sweep/plain_sweep.h"
#include "sweep/test_support.h"

namespace {

struct lanes_case {
  const char* grid;
  const char* output;
};

void PrintTo(const lanes_case& c, std::ostream* os) { *os << c.grid << " " << c.output; }

class SweepLanes : public testing::TestWithParam<lanes_case> {};

TEST_P(SweepLanes, GiveTheBytesOfPlainOrbits) {
  const std::string grid = GetParam().grid + std::string(" ") + GetParam().output;
  const std::string plain = plain_sweep_output(options_of(grid));
  ASSERT_GT(plain.size(), 40u) << grid;
  for (const char* threads : {" --threads 1", " --threads 3"}) {
    EXPECT_EQ(plain, sweep_output(grid + threads)) << grid << threads;
  }
}

// Superstable r: 2 (the fixed point 1/2), 1 + sqrt(5) (a cycle through 1/2)
// and 3.83187405528332 (the period-3 one); the grids run from divergence
// below -2 through the periodic windows and chaos to divergence above 4.
constexpr const char* grids[] = {
    "--from -2.5 --to 4.5 --r-count 15 --skip 3000 --points 40",
    "--from 3.9 --to 4 --r-count 7 --skip 500 --points 300",
    "--from 3.2360679774997896964 --to 3.8318740552833155 --r-count 3 --skip 2000 --points 9",
    "--from 2 --to 3.57 --r-count 9 --skip 100000 --points 5 --x0 0.5",
    "--r 3.83 --skip 0 --points 700",
    "--from 3.5 --to 4.5 --r-count 11 --skip 1 --points 1",
    // Cycles of periods 2 to 12 or so reached within the skip, more points
    // than a period and not a whole number of periods.
    "--from 3.4 --to 3.86 --r-count 47 --skip 5000 --points 23",
    // Enough r values for units of several on three threads (5 a unit).
    "--from 2.8 --to 4.2 --r-count 61 --skip 300 --points 20",
    // Every third of them from the second on, the lanes' r values a stride apart.
    "--from 2.8 --to 4.2 --r-count 61 --skip 300 --points 20 --shard 2/3",
};
constexpr const char* outputs[] = {
    "", "--digits 21", "--measure", "--density 7x5", "--density 6x9 --x-from 0.3 --x-to 0.95",
};

std::vector<lanes_case> all_cases() {
  std::vector<lanes_case> cases;
  for (const char* grid : grids) {
    for (const char* output : outputs) cases.push_back({grid, output});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Grids, SweepLanes, testing::ValuesIn(all_cases()));

}  // namespace
