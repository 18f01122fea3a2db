#include "map/logistic_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string_view>

#include "support/test_support.h"

namespace {

// Values read at run time from their decimal text, so that no compiler folds
// the arithmetic under test.
extended_real value(std::string_view text) {
  return hidden_from_the_optimizer(extended_from_text(text));
}

TEST(IterateLogisticMap, NoStepReturnsStartValueBitForBit) {
  const extended_real starts[] = {value("0.25"), value("-0.0"), unread_extended(),
                                  make_extended({false, 0, 1})};  // smallest subnormal
  for (const std::int32_t n : {0, -1, -2, std::numeric_limits<std::int32_t>::min()}) {
    for (const extended_real x0 : starts) {
      EXPECT_IDENTICAL(x0, iterate_logistic_map(value("3.9"), x0, n)) << "n = " << n;
    }
  }
}

TEST(IterateLogisticMap, ExactBinaryCaseIsExact) {
  EXPECT_IDENTICAL(value("0.606536865234375"), iterate_logistic_map(value("2.5"), value("0.5"), 3));
}

// x(n) with the steps grouped as r * (x * (1 - x)), in the same format.
extended_real other_grouping(extended_real r, extended_real x, int n) {
  const extended_real one = value("1");
  for (int k = 0; k < n; ++k) x = r * (x * (one - x));
  return x;
}

TEST(IterateLogisticMap, GroupsTheProductAsRTimesXThenTimesOneMinusX) {
  // In 3.9's chaos one differently rounded step changes every digit by
  // step 100; binary64 gives 0.95463.
  const extended_real r = value("3.9"), x0 = value("0.5");
  EXPECT_NEAR(0.475582, narrow_to_binary64(iterate_logistic_map(r, x0, 100)), 5e-7);
  // The expected digits tell the groupings apart: the other one gives 0.869051.
  EXPECT_NEAR(0.869051, narrow_to_binary64(other_grouping(r, x0, 100)), 5e-7);
}

TEST(IterateLogisticMap, OverflowReachesMinusInfinityAndStays) {
  const extended_real r = value("4"), x0 = value("2");
  EXPECT_IDENTICAL(value("-332928.0"), iterate_logistic_map(r, x0, 3));
  const extended_real x9 = iterate_logistic_map(r, x0, 9);
  EXPECT_TRUE(is_finite(x9));
  EXPECT_TRUE(std::isinf(narrow_to_binary64(x9)));  // beyond binary64, not beyond extended
  EXPECT_TRUE(is_finite(iterate_logistic_map(r, x0, 12)));
  const extended_real minus_infinity = extended_infinity(true);
  for (const std::int32_t n : {13, 14, 1000}) {
    EXPECT_IDENTICAL(minus_infinity, iterate_logistic_map(r, x0, n)) << "n = " << n;
  }
}

TEST(IterateLogisticMap, ZeroGrowthGivesPositiveZero) {
  for (const std::int32_t n : {1, 2, 50}) {
    EXPECT_IDENTICAL(value("0.0"), iterate_logistic_map(value("0.0"), value("0.3"), n));
  }
}

}  // namespace
