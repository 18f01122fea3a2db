#include "logistic_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "test_support.h"

namespace {

// Values built at run time, so that no compiler folds the arithmetic under test.
extended_real value(long double v) {
  volatile long double copy = v;
  return extended_of(copy);
}

TEST(IterateLogisticMap, NoStepReturnsStartValueBitForBit) {
  const extended_real starts[] = {value(0.25L), value(-0.0L), unread_extended(),
                                  make_extended({false, 0, 1})};  // smallest subnormal
  for (const std::int32_t n : {0, -1, -2, std::numeric_limits<std::int32_t>::min()}) {
    for (const extended_real x0 : starts) {
      EXPECT_IDENTICAL(x0, iterate_logistic_map(value(3.9L), x0, n)) << "n = " << n;
    }
  }
}

TEST(IterateLogisticMap, ExactBinaryCaseIsExact) {
  EXPECT_IDENTICAL(value(0.606536865234375L),
                   iterate_logistic_map(value(2.5L), value(0.5L), 3));
}

TEST(IterateLogisticMap, GroupsTheProductAsRTimesXThenTimesOneMinusX) {
  // In 3.9's chaos one differently rounded step changes every digit by
  // step 100; the other grouping and binary64 give 0.869051 and 0.95463.
  const double x100 = narrow_to_binary64(iterate_logistic_map(value(3.9L), value(0.5L), 100));
  EXPECT_NEAR(0.475582, x100, 5e-7);
}

TEST(IterateLogisticMap, OverflowReachesMinusInfinityAndStays) {
  const extended_real r = value(4), x0 = value(2);
  EXPECT_IDENTICAL(value(-332928.0L), iterate_logistic_map(r, x0, 3));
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
    EXPECT_IDENTICAL(value(0.0L), iterate_logistic_map(value(0.0L), value(0.3L), n));
  }
}

}  // namespace
