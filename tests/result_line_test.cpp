/*
 * Compares the whole line that result_line() builds from a step number and a value, newline
 * included, with literal text: a table covers finite and infinite values, and a separate test
 * covers NaN.
 */
#include "result_line.h"

#include <gtest/gtest.h>

#include <limits>

#include "test_support.h"

namespace {

struct line_case {
  std::int32_t n;
  long double x;
  const char* text;
};

class ResultLine : public testing::TestWithParam<line_case> {};

TEST_P(ResultLine, WritesGeneralNotationWithSixDigits) {
  const line_case& c = GetParam();
  EXPECT_EQ(c.text, result_line(c.n, extended_of(c.x)).text());
}

constexpr long double infinity = std::numeric_limits<long double>::infinity();

// The notation is chosen after rounding to six digits: 999999.7 becomes 1000000 and is written
// 1e+06, while 123456.7 becomes 123457 and stays fixed. The expected text is that of the value
// narrowed to binary64, so 1e-320 lands on 2024 times 2^-1074 and shows as 9.99989e-321.
INSTANTIATE_TEST_SUITE_P(
    Values, ResultLine,
    testing::Values(line_case{3, 0.606536865234375L, "x3 = 0.606537\n"},
                    line_case{0, 0.25L, "x0 = 0.25\n"},
                    line_case{-2, 0.25L, "x-2 = 0.25\n"},
                    line_case{0, 0.0001L, "x0 = 0.0001\n"},
                    line_case{0, 0.00001L, "x0 = 1e-05\n"},
                    line_case{0, 123456.7L, "x0 = 123457\n"},
                    line_case{0, 1234567.0L, "x0 = 1.23457e+06\n"},
                    line_case{0, 0.9999996L, "x0 = 1\n"},
                    line_case{0, 999999.7L, "x0 = 1e+06\n"},
                    line_case{4, -4.43366e11L, "x4 = -4.43366e+11\n"},
                    line_case{0, 0.0L, "x0 = 0\n"},
                    line_case{0, -0.0L, "x0 = -0\n"},
                    line_case{9, -2.3e391L, "x9 = -inf\n"},  // beyond binary64
                    line_case{0, infinity, "x0 = inf\n"},
                    line_case{0, 1e-320L, "x0 = 9.99989e-321\n"},  // binary64 subnormal
                    line_case{0, 1e-400L, "x0 = 0\n"},
                    line_case{std::numeric_limits<std::int32_t>::min(), -2.2250738585072014e-308L,
                              "x-2147483648 = -2.22507e-308\n"}));

// Negation changes only the sign of a NaN, so the minus sign in the second line must come from
// that bit.
TEST(ResultLineNaN, ShowsTheSignOfNaN) {
  EXPECT_EQ("x0 = nan\n", result_line(0, unread_extended()).text());
  EXPECT_EQ("x1 = -nan\n", result_line(1, -unread_extended()).text());
}

}  // namespace
