/*
 * Pins the exact text result_line builds from an index and an extended_real, newline included.
 * Table rows reach one parameterized test as line_case values, while NaN has its own test. The
 * expected strings imply narrowing to binary64 before printing.
 */
#include "text/result_line.h"

#include <gtest/gtest.h>

#include <limits>
#include <string_view>

#include "support/test_support.h"

namespace {

struct line_case {
  std::int32_t n;
  extended_real x;
  const char* text;
};

class ResultLine : public testing::TestWithParam<line_case> {};

TEST_P(ResultLine, WritesGeneralNotationWithSixDigits) {
  const line_case& c = GetParam();
  EXPECT_EQ(c.text, result_line(c.n, c.x).text());
}

// Parses x from text because a plain double literal could not hold rows such as -2.3e391.
line_case line(std::int32_t n, std::string_view x, const char* text) {
  return {n, extended_from_text(x), text};
}

// Notation follows the exponent after rounding to six digits: 123456.7 keeps exponent 5 and prints
// 123457, but 999999.7 rounds up to exponent 6 and prints 1e+06. At the low end, 0.0001 stays
// fixed and 0.00001 switches.
INSTANTIATE_TEST_SUITE_P(
    Values, ResultLine,
    testing::Values(line(3, "0.606536865234375", "x3 = 0.606537\n"), line(0, "0.25", "x0 = 0.25\n"),
                    line(-2, "0.25", "x-2 = 0.25\n"), line(0, "0.0001", "x0 = 0.0001\n"),
                    line(0, "0.00001", "x0 = 1e-05\n"), line(0, "123456.7", "x0 = 123457\n"),
                    line(0, "1234567.0", "x0 = 1.23457e+06\n"), line(0, "0.9999996", "x0 = 1\n"),
                    line(0, "999999.7", "x0 = 1e+06\n"),
                    line(4, "-4.43366e11", "x4 = -4.43366e+11\n"), line(0, "0.0", "x0 = 0\n"),
                    line(0, "-0.0", "x0 = -0\n"),
                    line(9, "-2.3e391", "x9 = -inf\n"),  // beyond binary64, not beyond extended
                    line_case{0, extended_infinity(false), "x0 = inf\n"},
                    line(0, "1e-320", "x0 = 9.99989e-321\n"),  // binary64 subnormal
                    line(0, "1e-400", "x0 = 0\n"),             // below binary64, not below extended
                    line(std::numeric_limits<std::int32_t>::min(), "-2.2250738585072014e-308",
                         "x-2147483648 = -2.22507e-308\n")));

// Compares text because NaN never equals itself; negation must change only the printed sign.
TEST(ResultLineNaN, ShowsTheSignOfNaN) {
  EXPECT_EQ("x0 = nan\n", result_line(0, unread_extended()).text());
  EXPECT_EQ("x1 = -nan\n", result_line(1, -unread_extended()).text());
}

}  // namespace
