// iterate_logistic_map stops stepping once the orbit is back on a value it
// had before; these tests hold it to the result of taking every step, bit for
// bit, in every regime of r and at the edges of the step count.
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <type_traits>

#include "map/logistic_map.h"
#include "map/orbit.h"
#include "support/test_support.h"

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
const extended_real positive_infinity = extended_infinity(false);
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

// The skip that looks at a stop flag is the same skip: a look between two
// steps changes no value, and a cycle is skipped across the looks.
TEST_P(Orbit, StoppableSkipMatchesEveryStep) {
  const orbit_case& c = GetParam();
  const extended_real r = runtime_value(c.r), x0 = runtime_value(c.x0);
  const std::atomic<bool> stopped{false};
  const std::optional<logistic_orbit> orbit = logistic_orbit::unless_stopped(r, x0, c.n, stopped);
  ASSERT_TRUE(orbit.has_value());
  EXPECT_IDENTICAL(reference(r, x0, c.n), orbit->next());
}

INSTANTIATE_TEST_SUITE_P(
    Regimes, Orbit,
    testing::Values(
        orbit_case{"no step", extended_from_text("3.9"), extended_from_text("-0.0"), 0},
        orbit_case{"no step", extended_from_text("3.9"), quiet_nan, -1},
        orbit_case{"no step", extended_from_text("2.5"), extended_from_text("0.5"),
                   std::numeric_limits<std::int32_t>::min()},
        orbit_case{"one step", extended_from_text("3.9"), extended_from_text("0.5"), 1},
        orbit_case{"one step", extended_from_text("2.5"), extended_from_text("0.6"), 1},
        orbit_case{"fixed point", extended_from_text("2.5"), extended_from_text("0.5"), 1'000'000},
        orbit_case{"fixed point", extended_from_text("2.5"), extended_from_text("0.5"),
                   longest_run},
        orbit_case{"fixed point approached from both sides", extended_from_text("2.9"),
                   extended_from_text("0.2"), 1'000'000},
        orbit_case{"decay through the subnormals to +0", extended_from_text("0.5"),
                   extended_from_text("0.5"), 1'000'000},
        orbit_case{"decay through the subnormals to +0", extended_from_text("0.5"),
                   extended_from_text("0.5"), longest_run},
        orbit_case{"decay from the smallest subnormal", extended_from_text("0.75"),
                   smallest_subnormal, 3},
        orbit_case{"2-cycle", extended_from_text("3.2"), extended_from_text("0.5"), 1'000'000},
        orbit_case{"2-cycle", extended_from_text("3.2"), extended_from_text("0.5"), longest_run},
        orbit_case{"2-cycle", extended_from_text("3.2"), extended_from_text("0.5"),
                   longest_run - 1},
        orbit_case{"4-cycle", extended_from_text("3.5"), extended_from_text("0.5"), 999'999},
        orbit_case{"4-cycle", extended_from_text("3.5"), extended_from_text("0.5"), longest_run},
        orbit_case{"8-cycle", extended_from_text("3.55"), extended_from_text("0.5"), 1'000'000},
        orbit_case{"8-cycle", extended_from_text("3.55"), extended_from_text("0.5"), longest_run},
        orbit_case{"16-cycle", extended_from_text("3.56"), extended_from_text("0.5"), 1'000'001},
        orbit_case{"16-cycle", extended_from_text("3.56"), extended_from_text("0.5"),
                   longest_run - 5},
        orbit_case{"period-3 window", extended_from_text("3.83"), extended_from_text("0.5"),
                   1'000'000},
        orbit_case{"period-3 window", extended_from_text("3.83"), extended_from_text("0.5"),
                   longest_run},
        orbit_case{"period-3 window", extended_from_text("3.83"), extended_from_text("0.5"),
                   longest_run - 1},
        orbit_case{"near the end of the doublings", extended_from_text("3.569"),
                   extended_from_text("0.5"), 1'000'000},
        orbit_case{"near the end of the doublings", extended_from_text("3.5699"),
                   extended_from_text("0.5"), 1'000'000},
        orbit_case{"near the end of the doublings", extended_from_text("3.5699"),
                   extended_from_text("0.5"), longest_run},
        orbit_case{"near the end of the doublings", extended_from_text("3.57"),
                   extended_from_text("0.3"), 1'000'000},
        orbit_case{"chaos", extended_from_text("3.9"), extended_from_text("0.5"), 1'000'000},
        orbit_case{"chaos", extended_from_text("4.0"), extended_from_text("0.3"), 1'000'000},
        orbit_case{"negative r, periodic", extended_from_text("-1.5"), extended_from_text("0.3"),
                   1'000'000},
        orbit_case{"negative r, periodic", extended_from_text("-1.5"), extended_from_text("0.3"),
                   longest_run},
        orbit_case{"negative r, chaos", extended_from_text("-1.8"), extended_from_text("0.2"),
                   1'000'000},
        orbit_case{"+0 and -0 alternate", extended_from_text("-1.0"), extended_from_text("0.0"),
                   1'000'000},
        orbit_case{"+0 and -0 alternate", extended_from_text("-3.0"), extended_from_text("0.0"),
                   999'999},
        orbit_case{"+0 and -0 alternate", extended_from_text("-1.0"), extended_from_text("0.0"),
                   longest_run},
        orbit_case{"+0 and -0 alternate", extended_from_text("-1.0"), extended_from_text("0.0"),
                   longest_run - 1},
        orbit_case{"overflow to -infinity", extended_from_text("4.0"), extended_from_text("2.0"),
                   13},
        orbit_case{"overflow to -infinity", extended_from_text("4.0"), extended_from_text("2.0"),
                   1'000'000},
        orbit_case{"overflow to -infinity", extended_from_text("4.0"), extended_from_text("2.0"),
                   longest_run},
        orbit_case{"overflow to +infinity", extended_from_text("-4.0"), extended_from_text("2.0"),
                   1'000'000},
        orbit_case{"NaN from 0 times infinity", extended_from_text("0.0"), positive_infinity,
                   1'000'000},
        orbit_case{"NaN from 0 times infinity", extended_from_text("0.0"), positive_infinity,
                   longest_run},
        orbit_case{"NaN start", extended_from_text("3.9"), quiet_nan, 1'000'000},
        orbit_case{"NaN start", extended_from_text("3.9"), quiet_nan, longest_run},
        orbit_case{"NaN start with a payload", extended_from_text("3.9"), nan_with_payload,
                   999'999},
        orbit_case{"NaN growth rate", quiet_nan, extended_from_text("0.5"), 1'000'000}));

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

INSTANTIATE_TEST_SUITE_P(
    PeriodicOrbits, EveryStepCount,
    testing::Values(sweep_case{extended_from_text("2.5"), extended_from_text("0.5"), 300},
                    sweep_case{extended_from_text("3.5"), extended_from_text("0.5"), 400},
                    sweep_case{extended_from_text("3.56"), extended_from_text("0.5"), 2'000},
                    sweep_case{extended_from_text("3.83"), extended_from_text("0.5"), 600},
                    sweep_case{extended_from_text("3.5699"), extended_from_text("0.5"), 9'000},
                    sweep_case{extended_from_text("-1.0"), extended_from_text("0.0"), 40}));

// Random r over both signs of every regime, x0 mostly in [0, 1], n spread
// evenly over its digits up to 10^6, with low bits below binary64's.
TEST(RandomOrbits, MatchEveryStep) {
  std::mt19937_64 bits(20261221);
  // low + (high - low) * u / 2^63 for a random 63-bit u, in the extended
  // format's own arithmetic.
  const auto uniform = [&bits](extended_real low, extended_real high) {
    const std::uint64_t u = bits() >> 1;
    if (u == 0) return low;
    const int shift = std::countl_zero(u);
    const extended_real fraction = make_extended(
        {false, static_cast<std::uint16_t>(extended_exponent_bias - shift), u << shift});
    return low - ((low - high) * fraction);
  };
  const extended_real r_low = extended_from_text("-2.2"), r_high = extended_from_text("4.05");
  const extended_real wide_low = extended_from_text("-0.5"), wide_high = extended_from_text("1.5");
  const extended_real zero = extended_from_text("0"), one = extended_from_text("1");
  for (int i = 0; i < 3'000; ++i) {
    const extended_real r = runtime_value(uniform(r_low, r_high));
    const extended_real x0 =
        runtime_value(i % 10 == 0 ? uniform(wide_low, wide_high) : uniform(zero, one));
    // Only a step count: no expectation comes from the host's arithmetic.
    const auto n = static_cast<std::int32_t>(std::pow(10.0, 6.0 * std::ldexp(bits() >> 11, -53)));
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
    testing::Values(pair_case{extended_from_text("0.6"), extended_from_text("0.6"), true, true},
                    pair_case{extended_from_text("0.0"), extended_from_text("-0.0"), true, false},
                    pair_case{extended_from_text("-0.0"), extended_from_text("-0.0"), true, true},
                    pair_case{quiet_nan, quiet_nan, true, true},
                    pair_case{quiet_nan, nan_with_payload, true, false},
                    pair_case{quiet_nan, extended_from_text("0.5"), true, false},
                    pair_case{positive_infinity, positive_infinity, true, true},
                    pair_case{-positive_infinity, positive_infinity, false, false},
                    pair_case{smallest_subnormal, smallest_subnormal, true, true},
                    pair_case{smallest_subnormal, extended_from_text("0.0"), false, false},
                    // one and the next value up: one value in binary64, two here
                    pair_case{make_extended({false, 0x3FFF, extended_integer_bit}),
                              make_extended({false, 0x3FFF, extended_integer_bit | 1}), false,
                              false}));

// Skips of 2^62 steps and more, which only the cycle's skip makes
// affordable, taken with the stop flag looked at all along: the value at
// once, and none from a flag already set.
TEST(StoppableSkip, SkipsTheCycleAcrossTheLooks) {
  const std::atomic<bool> running{false}, stopped{true};
  for (const char* r_text : {"3.5", "3.83", "3.2"}) {
    const extended_real r = runtime_value(extended_from_text(r_text));
    const extended_real x0 = runtime_value(extended_from_text("0.3"));
    for (const std::int64_t n : {std::int64_t{1} << 62, std::numeric_limits<std::int64_t>::max()}) {
      const std::optional<logistic_orbit> orbit = logistic_orbit::unless_stopped(r, x0, n, running);
      ASSERT_TRUE(orbit.has_value()) << r_text;
      EXPECT_IDENTICAL(through_the_cycle(r, x0, n), orbit->next()) << r_text << " " << n;
      EXPECT_FALSE(logistic_orbit::unless_stopped(r, x0, n, stopped).has_value()) << r_text;
    }
  }
}

}  // namespace
