// The Lyapunov exponent, its logarithms and the digits of --digits against
// MPFR: the exact values of the orbit's points, their logarithms at 400
// bits, and MPFR's own decimal conversion.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "measure/fixed_log.h"
#include "measure/lyapunov.h"
#include "measure/significant_text.h"
#include "measure/wide_fixed.h"
#include "support/test_support.h"
#include "sweep/orbit.h"
#include "sweep/whole_real.h"

namespace {

constexpr mpfr_prec_t reference_bits = 400;

class mpfr_number {
 public:
  mpfr_number() { mpfr_init2(value_, reference_bits); }
  ~mpfr_number() { mpfr_clear(value_); }
  mpfr_number(const mpfr_number&) = delete;
  mpfr_number& operator=(const mpfr_number&) = delete;
  mpfr_ptr get() { return value_; }

 private:
  mpfr_t value_;
};

// Exact: 400 bits hold every extended value.
void set_exactly(mpfr_ptr y, extended_real x) {
  const extended_fields f = fields_of(x);
  const int biased = f.biased_exponent != 0 ? f.biased_exponent : 1;
  mpfr_set_uj_2exp(y, f.significand, biased - extended_exponent_bias - 63, MPFR_RNDN);
  if (f.negative) mpfr_neg(y, y, MPFR_RNDN);
}

void set_wide(mpfr_ptr y, const wide_fixed& v) {
  const wide_fixed magnitude = v.negative() ? -v : v;
  mpfr_set_ui(y, 0, MPFR_RNDN);
  mpfr_number word;
  for (std::size_t k = 0; k < 4; ++k) {
    mpfr_set_uj_2exp(word.get(), magnitude.word(k), 64 * static_cast<long>(k) - 192, MPFR_RNDN);
    mpfr_add(y, y, word.get(), MPFR_RNDN);
  }
  if (v.negative()) mpfr_neg(y, y, MPFR_RNDN);
}

std::vector<extended_real> orbit_points(const std::string& r, const std::string& x0,
                                        std::int32_t skip, std::int32_t points) {
  std::vector<extended_real> values(static_cast<std::size_t>(points));
  sweep_orbit orbit(read_whole_real(r).value, read_whole_real(x0).value, skip);
  orbit.fill(values);
  return values;
}

// The mean of ln |r (1 - 2x)| over the points, to 400 bits.
void reference_mean(mpfr_ptr mean, extended_real r, const std::vector<extended_real>& points) {
  mpfr_number x, term, r_value;
  set_exactly(r_value.get(), r);
  mpfr_set_ui(mean, 0, MPFR_RNDN);
  for (const extended_real point : points) {
    set_exactly(x.get(), point);
    mpfr_mul_2ui(term.get(), x.get(), 1, MPFR_RNDN);
    mpfr_ui_sub(term.get(), 1, term.get(), MPFR_RNDN);
    mpfr_mul(term.get(), term.get(), r_value.get(), MPFR_RNDN);
    mpfr_abs(term.get(), term.get(), MPFR_RNDN);
    mpfr_log(term.get(), term.get(), MPFR_RNDN);
    mpfr_add(mean, mean, term.get(), MPFR_RNDN);
  }
  mpfr_div_ui(mean, mean, points.size(), MPFR_RNDN);
}

std::string mpfr_text(mpfr_ptr value, int digits) {
  char* text = nullptr;
  mpfr_asprintf(&text, "%.*RNg", digits, value);
  std::string result(text);
  mpfr_free_str(text);
  return result;
}

std::string binary64_text(mpfr_ptr value) {
  char chars[32];
  std::snprintf(chars, sizeof chars, "%g", mpfr_get_d(value, MPFR_RNDN));
  return chars;
}

struct orbit_case {
  const char* r;
  const char* x0;
  std::int32_t skip;
  std::int32_t points;
};

class MeasureLyapunov : public testing::TestWithParam<orbit_case> {};

// Six digits of binary64 and 21 of the mean itself, as MPFR writes the
// exact mean; none of these means is near a rounding boundary.
TEST_P(MeasureLyapunov, TextsAreThoseOfTheExactMean) {
  const orbit_case c = GetParam();
  const std::vector<extended_real> points = orbit_points(c.r, c.x0, c.skip, c.points);
  const extended_real r = read_whole_real(c.r).value;
  mpfr_number mean;
  reference_mean(mean.get(), r, points);
  EXPECT_EQ(binary64_text(mean.get()), lyapunov_text(r, points, 0)) << c.r;
  for (const int digits : {1, 6, 12, 17, 21}) {
    EXPECT_EQ(mpfr_text(mean.get(), digits), lyapunov_text(r, points, digits))
        << c.r << " to " << digits << " digits";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Orbits, MeasureLyapunov,
    testing::Values(orbit_case{"4", "0.3", 1000, 200000},   // ln 2 over a long chaotic run
                    orbit_case{"3.9", "0.3", 1000, 20000},  // chaotic
                    orbit_case{"3.83", "0.3", 1000, 3000},  // the period-3 window
                    orbit_case{"3.2360679774997896964", "0.3", 1000, 2000},  // about superstable
                    orbit_case{"3.5", "0.3", 1000, 4000},
                    orbit_case{"-1.5", "0.3", 1000, 4000},  // negative r, period 4
                    orbit_case{"-1.9", "0.3", 1000, 4000},  // negative r, chaotic
                    orbit_case{"4.5", "0.3", 0, 6},         // beyond 4, before the escape
                    orbit_case{"1", "0.3", 0, 50},          // converging to 0 slowly
                    orbit_case{"2.8", "1e-30", 0, 20}));    // 1 - 2x beyond 64 bits

TEST(MeasureLyapunov, SpecialValuesAreMinusInfinityNanAndZero) {
  const extended_real half = read_whole_real("0.5").value;
  const extended_real zero = read_whole_real("0").value;
  EXPECT_EQ("-inf",
            lyapunov_text(read_whole_real("2").value, orbit_points("2", "0.3", 100, 10), 0));
  EXPECT_EQ("-inf", lyapunov_text(read_whole_real("3.1").value, std::vector{zero, half}, 0));
  EXPECT_EQ("nan",
            lyapunov_text(read_whole_real("4.5").value, orbit_points("4.5", "0.3", 20, 10), 0));
  EXPECT_EQ("-inf", lyapunov_text(zero, std::vector{zero}, 0));
  EXPECT_EQ("nan", lyapunov_text(zero, std::vector{zero, extended_infinity(false)}, 0));
  EXPECT_EQ("0", lyapunov_text(read_whole_real("1").value, std::vector{zero, zero}, 0));
  EXPECT_EQ("0", lyapunov_text(read_whole_real("-1").value, std::vector{zero}, 21));
  EXPECT_EQ("nan", lyapunov_text(read_whole_real("3").value, {}, 0));
}

// ln y for arguments spread over the format's range, against MPFR:
// within 2^-123 in the precise form, 2^-60 in the fast one.
TEST(MeasureFixedLog, IsWithinItsBoundsOfTheExactLogarithm) {
  std::mt19937_64 rng(19);
  mpfr_number y, exact, got, difference, bound;
  const log_table& table = the_log_table();
  for (int k = 0; k < 20000; ++k) {
    const log_argument a{rng() | std::uint64_t{1} << 63, k % 2 == 0 ? 0 : rng(),
                         static_cast<std::int32_t>(rng() % 33000) - 16500};
    mpfr_set_uj_2exp(y.get(), a.high, a.exponent - 63, MPFR_RNDN);
    mpfr_set_uj_2exp(difference.get(), a.low, a.exponent - 127, MPFR_RNDN);
    mpfr_add(y.get(), y.get(), difference.get(), MPFR_RNDN);
    mpfr_log(exact.get(), y.get(), MPFR_RNDN);

    set_wide(got.get(), precise_log(a));
    mpfr_sub(difference.get(), got.get(), exact.get(), MPFR_RNDN);
    mpfr_abs(difference.get(), difference.get(), MPFR_RNDN);
    mpfr_set_ui_2exp(bound.get(), 1, -123, MPFR_RNDN);
    ASSERT_LE(mpfr_cmp(difference.get(), bound.get()), 0) << "precise, " << k;

    const auto row = static_cast<std::size_t>(log_table_row(a.high));
    const std::uint64_t log1p = fast_log1p_of_reduced(a.high, table.reciprocal[row]);
    set_wide(got.get(), table.log_2.times(a.exponent) + table.minus_log_reciprocal[row] +
                            wide_fixed::from_bits(0, log1p, 63));
    mpfr_sub(difference.get(), got.get(), exact.get(), MPFR_RNDN);
    mpfr_abs(difference.get(), difference.get(), MPFR_RNDN);
    mpfr_set_ui_2exp(bound.get(), 1, -60, MPFR_RNDN);
    ASSERT_LE(mpfr_cmp(difference.get(), bound.get()), 0) << "fast, " << k;
  }
}

// Random extended values of every magnitude, and the values whose digits
// end in a tie, to each number of digits, against MPFR's conversion.
TEST(SweepDigits, AreMpfrsCorrectlyRoundedGStyle) {
  std::mt19937_64 rng(21);
  mpfr_number exact;
  std::vector<extended_real> values;
  for (int k = 0; k < 3000; ++k) {
    const auto biased =
        static_cast<std::uint16_t>(k % 3 == 0 ? rng() % 0x7FFF : 16383 - 80 + rng() % 100);
    const std::uint64_t significand = biased == 0 ? rng() >> 1 : rng() | std::uint64_t{1} << 63;
    values.push_back(make_extended({k % 2 == 1, biased, significand}));
  }
  for (const char* tie :
       {"0.125", "2.5", "1e21", "9.5", "0.0001", "999999.5", "123456789012345678901", "0.1",
        "3.6451995318824746025e-4951", "1.18973149535723176502e4932"}) {
    values.push_back(read_whole_real(tie).value);
  }
  for (const extended_real x : values) {
    set_exactly(exact.get(), x);
    for (int digits = 1; digits <= most_significant_digits; ++digits) {
      ASSERT_EQ(mpfr_text(exact.get(), digits), significant_text(x, digits))
          << describe(x) << " to " << digits << " digits";
    }
  }
}

}  // namespace
