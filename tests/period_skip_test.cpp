// iterate_logistic_map stops stepping once the orbit is back on a value it
// had before; these tests hold it to the result of taking every step, bit for
// bit, in every regime of r and at the edges of the step count.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>

#include "logistic_map.h"
#include "test_support.h"

namespace {

constexpr std::int32_t longest_run = std::numeric_limits<std::int32_t>::max();

extended_real runtime_value(extended_real v) {
  volatile extended_real copy = v;  // no compiler folds the reference loops below
  return copy;
}

// Every step, written out here so that the reference shares no code with the
// loop under test.
extended_real every_step(extended_real r, extended_real x, std::int64_t n) {
  const extended_real one = runtime_value(1);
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
const extended_real infinity = std::numeric_limits<extended_real>::infinity();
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
        orbit_case{"no step", 3.9L, -0.0L, 0}, orbit_case{"no step", 3.9L, quiet_nan, -1},
        orbit_case{"no step", 2.5L, 0.5L, std::numeric_limits<std::int32_t>::min()},
        orbit_case{"one step", 3.9L, 0.5L, 1}, orbit_case{"one step", 2.5L, 0.6L, 1},
        orbit_case{"fixed point", 2.5L, 0.5L, 1'000'000},
        orbit_case{"fixed point", 2.5L, 0.5L, longest_run},
        orbit_case{"fixed point approached from both sides", 2.9L, 0.2L, 1'000'000},
        orbit_case{"decay through the subnormals to +0", 0.5L, 0.5L, 1'000'000},
        orbit_case{"decay through the subnormals to +0", 0.5L, 0.5L, longest_run},
        orbit_case{"decay from the smallest subnormal", 0.75L, smallest_subnormal, 3},
        orbit_case{"2-cycle", 3.2L, 0.5L, 1'000'000},
        orbit_case{"2-cycle", 3.2L, 0.5L, longest_run},
        orbit_case{"2-cycle", 3.2L, 0.5L, longest_run - 1},
        orbit_case{"4-cycle", 3.5L, 0.5L, 999'999},
        orbit_case{"4-cycle", 3.5L, 0.5L, longest_run},
        orbit_case{"8-cycle", 3.55L, 0.5L, 1'000'000},
        orbit_case{"8-cycle", 3.55L, 0.5L, longest_run},
        orbit_case{"16-cycle", 3.56L, 0.5L, 1'000'001},
        orbit_case{"16-cycle", 3.56L, 0.5L, longest_run - 5},
        orbit_case{"period-3 window", 3.83L, 0.5L, 1'000'000},
        orbit_case{"period-3 window", 3.83L, 0.5L, longest_run},
        orbit_case{"period-3 window", 3.83L, 0.5L, longest_run - 1},
        orbit_case{"near the end of the doublings", 3.569L, 0.5L, 1'000'000},
        orbit_case{"near the end of the doublings", 3.5699L, 0.5L, 1'000'000},
        orbit_case{"near the end of the doublings", 3.5699L, 0.5L, longest_run},
        orbit_case{"near the end of the doublings", 3.57L, 0.3L, 1'000'000},
        orbit_case{"chaos", 3.9L, 0.5L, 1'000'000}, orbit_case{"chaos", 4.0L, 0.3L, 1'000'000},
        orbit_case{"negative r, periodic", -1.5L, 0.3L, 1'000'000},
        orbit_case{"negative r, periodic", -1.5L, 0.3L, longest_run},
        orbit_case{"negative r, chaos", -1.8L, 0.2L, 1'000'000},
        orbit_case{"+0 and -0 alternate", -1.0L, 0.0L, 1'000'000},
        orbit_case{"+0 and -0 alternate", -3.0L, 0.0L, 999'999},
        orbit_case{"+0 and -0 alternate", -1.0L, 0.0L, longest_run},
        orbit_case{"+0 and -0 alternate", -1.0L, 0.0L, longest_run - 1},
        orbit_case{"overflow to -infinity", 4.0L, 2.0L, 13},
        orbit_case{"overflow to -infinity", 4.0L, 2.0L, 1'000'000},
        orbit_case{"overflow to -infinity", 4.0L, 2.0L, longest_run},
        orbit_case{"overflow to +infinity", -4.0L, 2.0L, 1'000'000},
        orbit_case{"NaN from 0 times infinity", 0.0L, infinity, 1'000'000},
        orbit_case{"NaN from 0 times infinity", 0.0L, infinity, longest_run},
        orbit_case{"NaN start", 3.9L, quiet_nan, 1'000'000},
        orbit_case{"NaN start", 3.9L, quiet_nan, longest_run},
        orbit_case{"NaN start with a payload", 3.9L, nan_with_payload, 999'999},
        orbit_case{"NaN growth rate", quiet_nan, 0.5L, 1'000'000}));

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
                         testing::Values(sweep_case{2.5L, 0.5L, 300}, sweep_case{3.5L, 0.5L, 400},
                                         sweep_case{3.56L, 0.5L, 2'000},
                                         sweep_case{3.83L, 0.5L, 600},
                                         sweep_case{3.5699L, 0.5L, 9'000},
                                         sweep_case{-1.0L, 0.0L, 40}));

// Random r over both signs of every regime, x0 mostly in [0, 1], n spread
// evenly over its digits up to 10^6, with low bits below binary64's.
TEST(RandomOrbits, MatchEveryStep) {
  std::mt19937_64 bits(20261221);
  const auto uniform = [&bits](extended_real low, extended_real high) {
    const auto fraction = static_cast<extended_real>(bits() >> 1) * 0x1p-63L;
    return low + (high - low) * fraction;
  };
  for (int i = 0; i < 3'000; ++i) {
    const extended_real r = runtime_value(uniform(-2.2L, 4.05L));
    const extended_real x0 = runtime_value(i % 10 == 0 ? uniform(-0.5L, 1.5L) : uniform(0, 1));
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
  EXPECT_EQ(c.may_be_identical, may_be_identical(a, b));
}

INSTANTIATE_TEST_SUITE_P(
    Values, IdentityChecks,
    testing::Values(pair_case{0.6L, 0.6L, true, true}, pair_case{0.0L, -0.0L, true, false},
                    pair_case{-0.0L, -0.0L, true, true},
                    pair_case{quiet_nan, quiet_nan, true, true},
                    pair_case{quiet_nan, nan_with_payload, true, false},
                    pair_case{quiet_nan, 0.5L, true, false},
                    pair_case{infinity, infinity, true, true},
                    pair_case{-infinity, infinity, false, false},
                    pair_case{smallest_subnormal, smallest_subnormal, true, true},
                    pair_case{smallest_subnormal, 0.0L, false, false},
                    pair_case{1.0L, 1.0L + 0x1p-63L, false, false}));

}  // namespace
