// The r values of a sweep as exact decimal text, cut as the grid's
// arithmetic says: the texts are what the user sees and what the reader
// converts, so each one is checked whole.
#include "sweep/grid.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct grid_case {
  const char* from;
  const char* to;
  std::int32_t steps;
  std::vector<std::string> texts;
};

void PrintTo(const grid_case& c, std::ostream* os) {
  *os << c.from << " to " << c.to << " in " << c.steps;
}

class GridTexts : public testing::TestWithParam<grid_case> {};

TEST_P(GridTexts, AreTheCutDecimals) {
  const grid_case& c = GetParam();
  const r_grid grid(c.from, c.to, c.steps);
  std::vector<std::string> texts;
  for (std::int32_t i = 0; i < grid.size(); ++i) texts.push_back(grid.text(i));
  EXPECT_EQ(c.texts, texts);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GridTexts,
    testing::Values(
        grid_case{"2.5", "3.9", 3, {"2.5", "3.2", "3.9"}},
        // 3.333... and 3.666... cut after 0 + 2 decimals, not rounded.
        grid_case{"3", "4", 4, {"3", "3.33", "3.66", "4"}},
        grid_case{"-0.5", "0.25", 4, {"-0.5", "-0.25", "0", "0.25"}},
        grid_case{"3.56995", "3.57", 3, {"3.56995", "3.569975", "3.57"}},
        // Negative values are cut towards zero, as their magnitude is.
        grid_case{"-1", "0", 4, {"-1", "-0.66", "-0.33", "0"}}, grid_case{"3.7", "3.7", 1, {"3.7"}},
        // The ends as numbers, not as written: signs, zeros and points.
        grid_case{"-0", "0", 1, {"0"}}, grid_case{"-0.0", "+1.", 2, {"0", "1"}},
        grid_case{".5", "000.750", 3, {"0.5", "0.625", "0.75"}},
        // Ten intervals: three more digits than the ends'; 2.8 + 1.2 / 9
        // = 2.9333... cut after 1 + 2 decimals.
        grid_case{"2.8",
                  "4",
                  10,
                  {"2.8", "2.933", "3.066", "3.2", "3.333", "3.466", "3.6", "3.733", "3.866", "4"}},
        // Ends beyond 64 bits: halving 10^20 - 1 carries across the limbs.
        grid_case{"0",
                  "99999999999999999999",
                  3,
                  {"0", "49999999999999999999.5", "99999999999999999999"}},
        grid_case{"-12345678901234567890.5",
                  "12345678901234567890.5",
                  3,
                  {"-12345678901234567890.5", "0", "12345678901234567890.5"}},
        // A window 10^-18 wide at the end of the period-doubling cascade:
        // the texts stay apart, two decimals below the ends'.
        grid_case{"3.5699456718",
                  "3.569945671800000001",
                  5,
                  {"3.5699456718", "3.56994567180000000025", "3.5699456718000000005",
                   "3.56994567180000000075", "3.569945671800000001"}},
        // The widest ends the 128-bit arithmetic takes: 38 digits in all.
        grid_case{"-999999999999999999999999999999999999.9",
                  "999999999999999999999999999999999999.9",
                  3,
                  {"-999999999999999999999999999999999999.9", "0",
                   "999999999999999999999999999999999999.9"}}));

TEST(GridTexts, OfTheDefaultGridStepByAThousandth) {
  const r_grid grid("2.8", "4", 1201);
  ASSERT_EQ(1201, grid.size());
  EXPECT_EQ("2.8", grid.text(0));
  EXPECT_EQ("2.801", grid.text(1));
  EXPECT_EQ("3.83", grid.text(1030));
  EXPECT_EQ("3.999", grid.text(1199));
  EXPECT_EQ("4", grid.text(1200));
}

TEST(GridTexts, OfTheLongestGridReachTheEndExactly) {
  const r_grid grid("0", "1", 2147483647);
  EXPECT_EQ("0.00000000046", grid.text(1));
  EXPECT_EQ("1", grid.text(2147483646));
}

}  // namespace
