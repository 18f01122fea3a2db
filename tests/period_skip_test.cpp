// iterate_logistic_map stops stepping once the orbit is back on a value it
// had before; these tests hold it to the result of taking every step, bit for
// bit, in every regime of r and at the edges of the step count.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <type_traits>

#include "logistic_map.h"
#include "test_support.h"

namespace {

constexpr std::int32_t longest_run = std::numeric_limits<std::int32_t>::max();

extended_real runtime_value(extended_real v) {
  return hidden_from_the_optimizer(v);  // no compiler folds the reference loops below
}

// Every step, written out here so that the reference shares no code with the
// loop under test.
extended_real every_step(extended_real r, extended_real x, std::int64_t n) {
  const extended_real one = runtime_value(extended_real(1));
  for (std::int64_t k = 0; k < n; ++k) {
    x = (r * x) * (one - x);
  }
  return x;
}

bool same_bits(extended_real a, extended_real b) { return fields_of(a) == fields_of(b); }

// x(n) for n far beyond what every_step can afford: step to a point that is
// already on the cycle, find its first return there, and take only the
// remainder of n past that point modulo the period.  Fails the test if the
// point does not come back, so it is never a guess.
extended_real through_the_cycle(extended_real r, extended_real x0, std::int64_t n) {
  constexpr std::int64_t settle = 50'000, longest_period = 200'000;
  const extended_real anchor = every_step(r, x0, settle);
  extended_real x = anchor;
  for (std::int64_t period = 1; period <= longest_period; ++period) {
    x = every_step(r, x, 1);
    if (same_bits(x, anchor)) return every_step(r, anchor, (n - settle) % period);
  }
  ADD_FAILURE() << "no cycle through x(" << settle << ") of r = " << describe(r);
  return anchor;
}

struct orbit_case {
  const char* regime;
  extended_real r, x0;
  std::int32_t n;
};

void PrintTo(const orbit_case& c, std::ostream* os) {
  *os << c.regime << ": r = " << describe(c.r) << ", x0 = " << describe(c.x0) << ", n = " << c.n;
}

const extended_real quiet_nan = unread_extended();
const extended_real nan_with_payload = make_extended({true, 0x7FFF, 0xC000000000012345u});
const extended_real infinity = extended_infinity(false);
const extended_real smallest_subnormal = make_extended({false, 0, 1});

// x(n) by every step where that is affordable, through the cycle beyond.
extended_real reference(extended_real r, extended_real x0, std::int32_t n) {
  constexpr std::int32_t affordable = 2'000'000;
  return n <= affordable ? every_step(r, x0, n) : through_the_cycle(r, x0, n);
}

class Orbit : public testing::TestWithParam<orbit_case> {};

TEST_P(Orbit, MatchesEveryStep) {
  const orbit_case& c = GetParam();
  const extended_real r = runtime_value(c.r), x0 = runtime_value(c.x0);
  EXPECT_IDENTICAL(reference(r, x0, c.n), iterate_logistic_map(r, x0, c.n));
}

INSTANTIATE_TEST_SUITE_P(
    Regimes, Orbit,
    testing::Values(
        orbit_case{"no step", extended_of(3.9L), extended_of(-0.0L), 0},
        orbit_case{"no step", extended_of(3.9L), quiet_nan, -1},
        orbit_case{"no step", extended_of(2.5L), extended_of(0.5L),
                   std::numeric_limits<std::int32_t>::min()},
        orbit_case{"one step", extended_of(3.9L), extended_of(0.5L), 1},
        orbit_case{"one step", extended_of(2.5L), extended_of(0.6L), 1},
        orbit_case{"fixed point", extended_of(2.5L), extended_of(0.5L), 1'000'000},
        orbit_case{"fixed point", extended_of(2.5L), extended_of(0.5L), longest_run},
        orbit_case{"fixed point approached from both sides", extended_of(2.9L), extended_of(0.2L),
                   1'000'000},
        orbit_case{"decay through the subnormals to +0", extended_of(0.5L), extended_of(0.5L),
                   1'000'000},
        orbit_case{"decay through the subnormals to +0", extended_of(0.5L), extended_of(0.5L),
                   longest_run},
        orbit_case{"decay from the smallest subnormal", extended_of(0.75L), smallest_subnormal, 3},
        orbit_case{"2-cycle", extended_of(3.2L), extended_of(0.5L), 1'000'000},
        orbit_case{"2-cycle", extended_of(3.2L), extended_of(0.5L), longest_run},
        orbit_case{"2-cycle", extended_of(3.2L), extended_of(0.5L), longest_run - 1},
        orbit_case{"4-cycle", extended_of(3.5L), extended_of(0.5L), 999'999},
        orbit_case{"4-cycle", extended_of(3.5L), extended_of(0.5L), longest_run},
        orbit_case{"8-cycle", extended_of(3.55L), extended_of(0.5L), 1'000'000},
        orbit_case{"8-cycle", extended_of(3.55L), extended_of(0.5L), longest_run},
        orbit_case{"16-cycle", extended_of(3.56L), extended_of(0.5L), 1'000'001},
        orbit_case{"16-cycle", extended_of(3.56L), extended_of(0.5L), longest_run - 5},
        orbit_case{"period-3 window", extended_of(3.83L), extended_of(0.5L), 1'000'000},
        orbit_case{"period-3 window", extended_of(3.83L), extended_of(0.5L), longest_run},
        orbit_case{"period-3 window", extended_of(3.83L), extended_of(0.5L), longest_run - 1},
        orbit_case{"near the end of the doublings", extended_of(3.569L), extended_of(0.5L),
                   1'000'000},
        orbit_case{"near the end of the doublings", extended_of(3.5699L), extended_of(0.5L),
                   1'000'000},
        orbit_case{"near the end of the doublings", extended_of(3.5699L), extended_of(0.5L),
                   longest_run},
        orbit_case{"near the end of the doublings", extended_of(3.57L), extended_of(0.3L),
                   1'000'000},
        orbit_case{"chaos", extended_of(3.9L), extended_of(0.5L), 1'000'000},
        orbit_case{"chaos", extended_of(4.0L), extended_of(0.3L), 1'000'000},
        orbit_case{"negative r, periodic", extended_of(-1.5L), extended_of(0.3L), 1'000'000},
        orbit_case{"negative r, periodic", extended_of(-1.5L), extended_of(0.3L), longest_run},
        orbit_case{"negative r, chaos", extended_of(-1.8L), extended_of(0.2L), 1'000'000},
        orbit_case{"+0 and -0 alternate", extended_of(-1.0L), extended_of(0.0L), 1'000'000},
        orbit_case{"+0 and -0 alternate", extended_of(-3.0L), extended_of(0.0L), 999'999},
        orbit_case{"+0 and -0 alternate", extended_of(-1.0L), extended_of(0.0L), longest_run},
        orbit_case{"+0 and -0 alternate", extended_of(-1.0L), extended_of(0.0L), longest_run - 1},
        orbit_case{"overflow to -infinity", extended_of(4.0L), extended_of(2.0L), 13},
        orbit_case{"overflow to -infinity", extended_of(4.0L), extended_of(2.0L), 1'000'000},
        orbit_case{"overflow to -infinity", extended_of(4.0L), extended_of(2.0L), longest_run},
        orbit_case{"overflow to +infinity", extended_of(-4.0L), extended_of(2.0L), 1'000'000},
        orbit_case{"NaN from 0 times infinity", extended_of(0.0L), infinity, 1'000'000},
        orbit_case{"NaN from 0 times infinity", extended_of(0.0L), infinity, longest_run},
        orbit_case{"NaN start", extended_of(3.9L), quiet_nan, 1'000'000},
        orbit_case{"NaN start", extended_of(3.9L), quiet_nan, longest_run},
        orbit_case{"NaN start with a payload", extended_of(3.9L), nan_with_payload, 999'999},
        orbit_case{"NaN growth rate", quiet_nan, extended_of(0.5L), 1'000'000}));

// Every n up to well past the point where the skip starts, so that each
// remainder modulo the period is taken at least once.
struct sweep_case {
  extended_real r, x0;
  std::int32_t last_n;
};

void PrintTo(const sweep_case& c, std::ostream* os) {
  *os << "r = " << describe(c.r) << ", x0 = " << describe(c.x0) << ", n up to " << c.last_n;
}

class EveryStepCount : public testing::TestWithParam<sweep_case> {};

TEST_P(EveryStepCount, MatchesEveryStep) {
  const sweep_case& c = GetParam();
  const extended_real r = runtime_value(c.r);
  extended_real x = runtime_value(c.x0);
  for (std::int32_t n = 0; n <= c.last_n; ++n, x = every_step(r, x, 1)) {
    const extended_real skipped = iterate_logistic_map(r, runtime_value(c.x0), n);
    ASSERT_TRUE(same_bits(x, skipped))
        << "n = " << n << ": expected " << describe(x) << ", got " << describe(skipped);
  }
}

INSTANTIATE_TEST_SUITE_P(PeriodicOrbits, EveryStepCount,
                         testing::Values(sweep_case{extended_of(2.5L), extended_of(0.5L), 300},
                                         sweep_case{extended_of(3.5L), extended_of(0.5L), 400},
                                         sweep_case{extended_of(3.56L), extended_of(0.5L), 2'000},
                                         sweep_case{extended_of(3.83L), extended_of(0.5L), 600},
                                         sweep_case{extended_of(3.5699L), extended_of(0.5L), 9'000},
                                         sweep_case{extended_of(-1.0L), extended_of(0.0L), 40}));

// Random r over both signs of every regime, x0 mostly in [0, 1], n spread
// evenly over its digits up to 10^6, with low bits below binary64's.
TEST(RandomOrbits, MatchEveryStep) {
  std::mt19937_64 bits(20261221);
  const auto uniform = [&bits](long double low, long double high) {
    const auto fraction = static_cast<long double>(bits() >> 1) * 0x1p-63L;
    return low + (high - low) * fraction;
  };
  for (int i = 0; i < 3'000; ++i) {
    const extended_real r = runtime_value(extended_of(uniform(-2.2L, 4.05L)));
    const extended_real x0 =
        runtime_value(extended_of(i % 10 == 0 ? uniform(-0.5L, 1.5L) : uniform(0, 1)));
    const auto n = static_cast<std::int32_t>(std::pow(10.0L, uniform(0, 6)));
    const extended_real skipped = iterate_logistic_map(r, x0, n);
    const extended_real expected = every_step(r, x0, n);
    ASSERT_TRUE(same_bits(expected, skipped))
        << "r = " << describe(r) << ", x0 = " << describe(x0) << ", n = " << n << ": expected "
        << describe(expected) << ", got " << describe(skipped);
  }
}

// The loop's two checks: the cheap one may pass values that differ, but must
// pass every pair that the exact one finds identical.
struct pair_case {
  extended_real a, b;
  bool may_be_identical, identical;
};

void PrintTo(const pair_case& c, std::ostream* os) {
  *os << describe(c.a) << " and " << describe(c.b);
}

class IdentityChecks : public testing::TestWithParam<pair_case> {};

TEST_P(IdentityChecks, CheapCheckPassesEveryIdenticalPair) {
  const pair_case& c = GetParam();
  const extended_real a = runtime_value(c.a), b = runtime_value(c.b);
  EXPECT_EQ(c.identical, identical(a, b));
  EXPECT_TRUE(!c.identical || may_be_identical(a, b));
  // Which differing pairs pass is the type's own: the processor's check is one
  // comparison, which equal and unordered values pass; the software format's
  // compares the significands.
  if constexpr (std::is_same_v<extended_real, long double>) {
    EXPECT_EQ(c.may_be_identical, may_be_identical(a, b));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Values, IdentityChecks,
    testing::Values(pair_case{extended_of(0.6L), extended_of(0.6L), true, true},
                    pair_case{extended_of(0.0L), extended_of(-0.0L), true, false},
                    pair_case{extended_of(-0.0L), extended_of(-0.0L), true, true},
                    pair_case{quiet_nan, quiet_nan, true, true},
                    pair_case{quiet_nan, nan_with_payload, true, false},
                    pair_case{quiet_nan, extended_of(0.5L), true, false},
                    pair_case{infinity, infinity, true, true},
                    pair_case{-infinity, infinity, false, false},
                    pair_case{smallest_subnormal, smallest_subnormal, true, true},
                    pair_case{smallest_subnormal, extended_of(0.0L), false, false},
                    pair_case{extended_of(1.0L), extended_of(1.0L + 0x1p-63L), false, false}));

}  // namespace
