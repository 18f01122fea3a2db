// The Lyapunov exponent, its logarithms and the digits of --digits against
// MPFR: the exact values of the orbit's points, their logarithms at 400
// bits (more for the smallest exponents), and MPFR's own decimal
// conversion; the periods and multipliers around the doublings, whose r
// MPFR computes.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "map/orbit.h"
#include "measure/attracting_cycle.h"
#include "measure/fixed_log.h"
#include "measure/lyapunov.h"
#include "measure/lyapunov_estimate.h"
#include "measure/measure.h"
#include "measure/wide_fixed.h"
#include "support/test_support.h"
#include "text/significant_text.h"
#include "text/whole_real.h"

namespace {

constexpr mpfr_prec_t reference_bits = 400;

class mpfr_number {
 public:
  explicit mpfr_number(mpfr_prec_t bits = reference_bits) { mpfr_init2(value_, bits); }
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
  logistic_orbit orbit(read_whole_real(r).value, read_whole_real(x0).value, skip);
  orbit.fill(values);
  return values;
}

// The mean of ln |r (1 - 2x)| over the points, to the precision of mean.
void reference_mean(mpfr_ptr mean, extended_real r, const std::vector<extended_real>& points) {
  const mpfr_prec_t bits = mpfr_get_prec(mean);
  mpfr_number x(bits), term(bits), r_value(bits);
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
  EXPECT_EQ(mpfr_text(mean.get(), 6), lyapunov_text(r, points, 0)) << c.r;
  EXPECT_EQ(mpfr_get_d(mean.get(), MPFR_RNDN), lyapunov_value(r, points)) << c.r;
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
                    orbit_case{"2.8", "1e-30", 0, 20},      // 1 - 2x beyond 64 bits
                    // Means of 10^-3 to 10^-4 next to the first doubling, at the
                    // fixed point closing in slowly and just past the fold of
                    // period 3, which the fast estimate leaves to a closer one
                    // for their binary64 and their long texts.
                    orbit_case{"2.9999", "0.3", 1000, 1000},
                    orbit_case{"3.00005", "0.3", 1000, 1000}, orbit_case{"1.0001", "0.3", 0, 3001},
                    orbit_case{"3.8284271247461900976", "0.3", 1000, 3000},
                    // just past the second doubling, closing in slowly
                    orbit_case{"3.4494897427831780982", "0.3", 100000, 2000}));

// The class, which the test's own orbit_points function hides.
using held_points = class orbit_points;

lyapunov_estimate product_estimate_of(extended_real r, const std::vector<extended_real>& points) {
  return product_estimate(r, held_points(std::span<const extended_real>(points)));
}

// The product estimate's interval holds the exact mean: orbits of every
// kind, and points whose factors lie at the edges of the format, 1 - 2x
// beyond 64 bits, near 0, far above 1 or subnormal, in counts that leave
// the products' lanes uneven.
TEST(MeasureProductEstimate, HoldsTheExactMean) {
  struct points_case {
    std::string r;
    std::vector<extended_real> points;
  };
  std::vector<points_case> cases;
  for (const orbit_case& c :
       {orbit_case{"4", "0.3", 1000, 20001}, orbit_case{"3.9", "0.3", 1000, 4097},
        orbit_case{"3.5", "0.3", 1000, 2000}, orbit_case{"-1.9", "0.3", 1000, 3},
        orbit_case{"4.5", "0.3", 0, 6}, orbit_case{"2.9999", "0.3", 1000, 1000},
        orbit_case{"1", "1e-30", 0, 50}, orbit_case{"2.8", "1e-30", 0, 20}}) {
    cases.push_back({c.r, orbit_points(c.r, c.x0, c.skip, c.points)});
  }
  const auto value = [](const char* text) { return read_whole_real(text).value; };
  const extended_real just_above_half =
      make_extended({false, extended_exponent_bias - 1, extended_integer_bit | 1});
  cases.push_back({"3.7",
                   {value("0"), value("1"), value("-1e-25"), just_above_half, value("1e300"),
                    make_extended({false, 0, 3}), value("0.75")}});
  cases.push_back({"-0.001", {value("0.999999999999999999999"), value("1e-4000"), value("-1000")}});
  for (const points_case& c : cases) {
    const extended_real r = read_whole_real(c.r).value;
    const lyapunov_estimate e = product_estimate_of(r, c.points);
    ASSERT_EQ(log_kind::finite, e.kind) << c.r;
    // 1 - 2x exact for the smallest x.
    long below = 0;
    for (const extended_real x : c.points) {
      below = std::max<long>(below, extended_exponent_bias - fields_of(x).biased_exponent);
    }
    mpfr_number exact(reference_bits + 64 + below), got(reference_bits + 64 + below), bound;
    reference_mean(exact.get(), r, c.points);
    set_wide(got.get(), e.mean);
    mpfr_sub(got.get(), got.get(), exact.get(), MPFR_RNDN);
    mpfr_abs(got.get(), got.get(), MPFR_RNDN);
    set_wide(bound.get(), e.error);
    EXPECT_LE(mpfr_cmp(got.get(), bound.get()), 0) << "r = " << c.r << ", " << c.points.size();
  }
  // A point exactly 1/2 is ln 0, a point not finite no number, whatever else.
  EXPECT_EQ(log_kind::minus_infinity,
            product_estimate_of(value("3"), {value("0.3"), value("0.5")}).kind);
  EXPECT_EQ(log_kind::not_a_number,
            product_estimate_of(value("3"), {value("0.5"), extended_infinity(false)}).kind);
  EXPECT_EQ(log_kind::not_a_number, product_estimate_of(value("3"), {}).kind);
}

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
  // Factors 2 and 1/2: a product of exactly 1, a mean of exactly +0.
  EXPECT_EQ("0", lyapunov_text(read_whole_real("2").value,
                               std::vector{zero, read_whole_real("0.375").value}, 21));
  EXPECT_EQ("nan", lyapunov_text(read_whole_real("3").value, {}, 0));
  // Below half the least extended value: a zero of the mean's sign.  With
  // x the least one, (1 - 2x)(1 + 2x) = 1 - 4x^2, a mean of -2x^2.
  const extended_real least = make_extended({false, 0, 1});
  const std::vector<extended_real> opposite = {least, -least};
  EXPECT_EQ("-0", lyapunov_text(read_whole_real("1").value, opposite, 0));
  EXPECT_EQ("-0", lyapunov_text(read_whole_real("1").value, opposite, 21));
  const double value = lyapunov_value(read_whole_real("1").value, opposite);
  EXPECT_TRUE(value == 0 && std::signbit(value));
  // The orbit of r = -1 alternating about +-x0 through as many points, its
  // mean -2 x0^2 below that least value.
  for (const std::int32_t points : {2, 1000}) {
    const std::vector<extended_real> alternating = orbit_points("-1", "1e-4000", 0, points);
    EXPECT_EQ("-0", lyapunov_text(read_whole_real("-1").value, alternating, 0)) << points;
    const double mean = lyapunov_value(read_whole_real("-1").value, alternating);
    EXPECT_TRUE(mean == 0 && std::signbit(mean)) << points;
  }
}

struct small_case {
  const char* r;
  const char* x0;
  std::int32_t points;
};

void PrintTo(const small_case& c, std::ostream* os) {
  *os << "r = " << c.r << ", x0 = " << c.x0 << ", " << c.points << " points";
}

class MeasureSmallLyapunov : public testing::TestWithParam<small_case> {};

// Exponents far below the fixed-point sums' 2^-121, down to 10^-4000: the
// digits of the exact mean all the same, and the binary64 nearest it.  At
// r = -1 the orbit alternates about +-x0 and the logarithms cancel to
// ln(1 - 4 x0^2) / 2; at r = 1 each is ln(1 - 2 x0), near -2 x0.
TEST_P(MeasureSmallLyapunov, DigitsAreThoseOfTheExactMean) {
  const small_case& c = GetParam();
  const std::vector<extended_real> points = orbit_points(c.r, c.x0, 0, c.points);
  const extended_real r = read_whole_real(c.r).value;
  // 1 - 2x exact, and 400 bits more for the logarithms' cancellation.
  const long below = extended_exponent_bias - fields_of(points[0]).biased_exponent;
  mpfr_number mean(reference_bits + 64 + below);
  reference_mean(mean.get(), r, points);
  EXPECT_EQ(mpfr_text(mean.get(), 6), lyapunov_text(r, points, 0));
  for (const int digits : {1, 6, 21}) {
    EXPECT_EQ(mpfr_text(mean.get(), digits), lyapunov_text(r, points, digits)) << digits;
  }
  const double nearest = mpfr_get_d(mean.get(), MPFR_RNDN);
  const double got = lyapunov_value(r, points);
  EXPECT_TRUE(nearest == got && std::signbit(nearest) == std::signbit(got)) << got;
}

INSTANTIATE_TEST_SUITE_P(
    Magnitudes, MeasureSmallLyapunov,
    testing::Values(small_case{"-1", "1e-20", 1000}, small_case{"-1", "1e-300", 999},
                    // The factors' distances from 1 cancel to 4 x0^2 over
                    // the whole run, far below the words of the bounds.
                    small_case{"-1", "1e-226", 1000}, small_case{"-1", "1e-300", 1000},
                    small_case{"-1", "1e-1000", 4}, small_case{"-1", "1e-2470", 1000},
                    small_case{"1", "1e-20", 1}, small_case{"1", "1e-30", 1},
                    small_case{"1", "1e-40", 1}, small_case{"1", "1e-100", 1},
                    small_case{"1", "1e-300", 1}, small_case{"1", "1e-1000", 1},
                    small_case{"1", "1e-4000", 1}, small_case{"1", "1e-4000", 30},
                    small_case{"1", "1e-20", 5000}, small_case{"1.0000000001", "1e-12", 200}));

class MeasureNearTie : public testing::TestWithParam<const char*> {};

// Means within about 10^-20 of a tie of their sixth digit (r = e^t for a t
// with seven digits ending in 5, x0 = 0 so that the mean is ln r): the
// default text is the exact mean rounded once, as --digits 6 writes it,
// where rounding to binary64 first would move it across the tie.
TEST_P(MeasureNearTie, DefaultTextIsSixDigitsOfTheExactMean) {
  const extended_real r = read_whole_real(GetParam()).value;
  const std::vector<extended_real> points = {read_whole_real("0").value};
  mpfr_number mean;
  reference_mean(mean.get(), r, points);
  EXPECT_EQ(mpfr_text(mean.get(), 6), lyapunov_text(r, points, 0));
  EXPECT_EQ(lyapunov_text(r, points, 6), lyapunov_text(r, points, 0));
}

INSTANTIATE_TEST_SUITE_P(Ties, MeasureNearTie,
                         testing::Values("2.115991506401398608225306",
                                         "0.8838600883216904117412286",
                                         "2.718283187600299250168093", "1.000123464121067316330782",
                                         "15.15431030391881824206384",
                                         "0.03567398740158733520114118"));

// r_k, where the cycle of period 2^(k - 1) doubles: 3 and 1 + sqrt(6), then
// the r and x with f^p(x) = x and (f^p)'(x) = -1 by Newton's method, the
// Jacobian from differences at 10^-60.
void doubling_point(int k, mpfr_ptr r) {
  if (k == 1) {
    mpfr_set_ui(r, 3, MPFR_RNDN);
    return;
  }
  if (k == 2) {
    mpfr_sqrt_ui(r, 6, MPFR_RNDN);
    mpfr_add_ui(r, r, 1, MPFR_RNDN);
    return;
  }
  const long period = 1L << (k - 1);
  static const char* const guesses[] = {"", "", "", "3.544", "3.5644", "3.5687"};
  mpfr_set_str(r, guesses[k], 10, MPFR_RNDN);
  mpfr_number x, y, d, y_x, d_x, y_r, d_r, h, t, u, det, step;
  mpfr_set_str(h.get(), "1e-60", 10, MPFR_RNDN);
  // The orbit from 0.5 settles near the cycle.
  mpfr_set_d(x.get(), 0.5, MPFR_RNDN);
  const auto map = [&](mpfr_ptr rr, mpfr_ptr x0, mpfr_ptr out, mpfr_ptr derivative, long steps) {
    mpfr_number z, f;
    mpfr_set(z.get(), x0, MPFR_RNDN);
    mpfr_set_ui(derivative, 1, MPFR_RNDN);
    for (long s = 0; s < steps; ++s) {
      mpfr_mul_2ui(f.get(), z.get(), 1, MPFR_RNDN);
      mpfr_ui_sub(f.get(), 1, f.get(), MPFR_RNDN);
      mpfr_mul(f.get(), f.get(), rr, MPFR_RNDN);
      mpfr_mul(derivative, derivative, f.get(), MPFR_RNDN);
      mpfr_ui_sub(f.get(), 1, z.get(), MPFR_RNDN);
      mpfr_mul(z.get(), z.get(), f.get(), MPFR_RNDN);
      mpfr_mul(z.get(), z.get(), rr, MPFR_RNDN);
    }
    mpfr_set(out, z.get(), MPFR_RNDN);
  };
  map(r, x.get(), x.get(), d.get(), 4000 * period);
  for (int iteration = 0; iteration < 40; ++iteration) {
    map(r, x.get(), y.get(), d.get(), period);
    mpfr_add(t.get(), x.get(), h.get(), MPFR_RNDN);
    map(r, t.get(), y_x.get(), d_x.get(), period);
    mpfr_add(t.get(), r, h.get(), MPFR_RNDN);
    map(t.get(), x.get(), y_r.get(), d_r.get(), period);
    // F = (y - x, d + 1); J = [[dy/dx - 1, dy/dr], [dd/dx, dd/dr]].
    for (mpfr_ptr v : {y_x.get(), y_r.get()}) mpfr_sub(v, v, y.get(), MPFR_RNDN);
    for (mpfr_ptr v : {d_x.get(), d_r.get()}) mpfr_sub(v, v, d.get(), MPFR_RNDN);
    for (mpfr_ptr v : {y_x.get(), y_r.get(), d_x.get(), d_r.get()}) {
      mpfr_div(v, v, h.get(), MPFR_RNDN);
    }
    mpfr_sub_ui(y_x.get(), y_x.get(), 1, MPFR_RNDN);
    mpfr_sub(y.get(), y.get(), x.get(), MPFR_RNDN);
    mpfr_add_ui(d.get(), d.get(), 1, MPFR_RNDN);
    mpfr_mul(det.get(), y_x.get(), d_r.get(), MPFR_RNDN);
    mpfr_mul(t.get(), y_r.get(), d_x.get(), MPFR_RNDN);
    mpfr_sub(det.get(), det.get(), t.get(), MPFR_RNDN);
    // (dx, dr) = J^-1 F.
    mpfr_mul(t.get(), d_r.get(), y.get(), MPFR_RNDN);
    mpfr_mul(u.get(), y_r.get(), d.get(), MPFR_RNDN);
    mpfr_sub(step.get(), t.get(), u.get(), MPFR_RNDN);
    mpfr_div(step.get(), step.get(), det.get(), MPFR_RNDN);
    mpfr_sub(x.get(), x.get(), step.get(), MPFR_RNDN);
    mpfr_mul(t.get(), y_x.get(), d.get(), MPFR_RNDN);
    mpfr_mul(u.get(), d_x.get(), y.get(), MPFR_RNDN);
    mpfr_sub(step.get(), t.get(), u.get(), MPFR_RNDN);
    mpfr_div(step.get(), step.get(), det.get(), MPFR_RNDN);
    mpfr_sub(r, r, step.get(), MPFR_RNDN);
  }
}

// r + offset as the sweep's decimal text, to 25 places.
std::string r_text(mpfr_ptr r, const char* offset) {
  mpfr_number shifted, o;
  mpfr_set_str(o.get(), offset, 10, MPFR_RNDN);
  mpfr_add(shifted.get(), r, o.get(), MPFR_RNDN);
  char* text = nullptr;
  mpfr_asprintf(&text, "%.25Rf", shifted.get());
  std::string result(text);
  mpfr_free_str(text);
  return result;
}

struct period_case {
  std::string r;
  int period;
  bool multiplier_negative;  // below a doubling the cycle's multiplier is near -1
};

// The multiplier of the cycle of period p of r through a root of f^p(x) = x
// that Newton's method at 400 bits finds from near, rounded to the format.
extended_real reference_multiplier(extended_real r, extended_real near, int p) {
  mpfr_number r_value, x, y, derivative, factor;
  set_exactly(r_value.get(), r);
  set_exactly(x.get(), near);
  const auto map = [&] {
    mpfr_set(y.get(), x.get(), MPFR_RNDN);
    mpfr_set_ui(derivative.get(), 1, MPFR_RNDN);
    for (int k = 0; k < p; ++k) {
      mpfr_mul_2ui(factor.get(), y.get(), 1, MPFR_RNDN);
      mpfr_ui_sub(factor.get(), 1, factor.get(), MPFR_RNDN);
      mpfr_mul(factor.get(), factor.get(), r_value.get(), MPFR_RNDN);
      mpfr_mul(derivative.get(), derivative.get(), factor.get(), MPFR_RNDN);
      mpfr_ui_sub(factor.get(), 1, y.get(), MPFR_RNDN);
      mpfr_mul(y.get(), y.get(), factor.get(), MPFR_RNDN);
      mpfr_mul(y.get(), y.get(), r_value.get(), MPFR_RNDN);
    }
  };
  for (int iteration = 0; iteration < 60; ++iteration) {
    map();
    mpfr_sub(y.get(), y.get(), x.get(), MPFR_RNDN);
    mpfr_sub_ui(factor.get(), derivative.get(), 1, MPFR_RNDN);
    mpfr_div(y.get(), y.get(), factor.get(), MPFR_RNDN);
    mpfr_sub(x.get(), x.get(), y.get(), MPFR_RNDN);
  }
  map();
  mpfr_number rounded(64);
  mpfr_set(rounded.get(), derivative.get(), MPFR_RNDN);
  return read_whole_real(mpfr_text(rounded.get(), 25)).value;
}

// The period where the orbit closes in on its cycle slowly: 10^-6 below and
// above the first five doublings, 10^-9 above the onset of period 3 and
// 10^-6 below it, after 10^6 steps, from 10^5 points.  Cheap under any
// stage: the orbits land on their floating-point cycles, which the skip
// then steps over, except in the few 10^5 steps of the points.
TEST(MeasurePeriod, IsTheAttractorsAtTheDoublingsAndTheOnset) {
  std::vector<period_case> cases;
  mpfr_number r;
  for (int k = 1; k <= 5; ++k) {
    doubling_point(k, r.get());
    cases.push_back({r_text(r.get(), "-1e-6"), 1 << (k - 1), true});
    cases.push_back({r_text(r.get(), "1e-6"), 1 << k, false});
  }
  mpfr_sqrt_ui(r.get(), 8, MPFR_RNDN);
  mpfr_add_ui(r.get(), r.get(), 1, MPFR_RNDN);
  cases.push_back({r_text(r.get(), "1e-9"), 3, false});
  cases.push_back({r_text(r.get(), "-1e-6"), 0, false});
  // Below the fold, where no 3-cycle exists yet and the orbit lingers near
  // its ghost for stretches longer than the points.
  for (const char* below : {"-1e-14", "-1e-16", "-1e-18"}) {
    cases.push_back({r_text(r.get(), below), 0, false});
  }
  // Just past the fifth doubling and next to the fold, the cycles nearly
  // neutral.
  cases.push_back({"3.569691610801396714288269", 64, false});
  doubling_point(5, r.get());
  cases.push_back({r_text(r.get(), "1e-9"), 32, false});
  for (const period_case& c : cases) {
    const std::vector<extended_real> points = orbit_points(c.r, "0.3", 1000000, 100000);
    const extended_real r_value = read_whole_real(c.r).value;
    const orbit_measures m = measure_orbit(r_value, points);
    EXPECT_EQ(c.period, m.period) << "r = " << c.r;
    if (c.period == 0) {
      EXPECT_TRUE(std::isnan(narrow_to_binary64(m.multiplier))) << "r = " << c.r;
      continue;
    }
    // The cycle's own multiplier, to the format's last bit.
    const attracting_cycle cycle = approached_cycle(r_value, points);
    EXPECT_IDENTICAL(reference_multiplier(r_value, cycle.point, c.period), m.multiplier)
        << "r = " << c.r;
    // Within 10^-2 of -1 or of 1, on the attracting side.
    const double multiplier = narrow_to_binary64(m.multiplier);
    EXPECT_LT(std::abs(multiplier), 1.0) << "r = " << c.r;
    EXPECT_GT(std::abs(multiplier), 0.99) << "r = " << c.r;
    EXPECT_EQ(c.multiplier_negative, multiplier < 0) << "r = " << c.r;
  }
}

// The multiplier of a fixed point is 2 - r, of the 2-cycle 4 + 2r - r^2,
// for the extended value of r, to the format's rounding; and the refined
// cycle's own least period whatever multiple of it is the candidate.
TEST(MeasureMultiplier, IsTheCyclesDerivative) {
  struct multiplier_case {
    const char* r;
    int candidate;
    int period;
  };
  for (const multiplier_case c :
       {multiplier_case{"2.8", 1, 1}, multiplier_case{"2.8", 6, 1}, multiplier_case{"3.2", 2, 2},
        multiplier_case{"3.2", 8, 2}, multiplier_case{"2.5", 4, 1}, multiplier_case{"3.4", 6, 2}}) {
    const extended_real r = read_whole_real(c.r).value;
    const attracting_cycle cycle =
        refine_cycle(r, orbit_points(c.r, "0.3", 10000, 1)[0], c.candidate);
    EXPECT_EQ(c.period, cycle.period) << c.r << ", candidate " << c.candidate;
    mpfr_number exact, got, r_value;
    set_exactly(r_value.get(), r);
    if (c.period == 1) {  // 2 - r
      mpfr_ui_sub(exact.get(), 2, r_value.get(), MPFR_RNDN);
    } else {  // 4 + 2r - r^2 = 5 - (r - 1)^2
      mpfr_sub_ui(exact.get(), r_value.get(), 1, MPFR_RNDN);
      mpfr_sqr(exact.get(), exact.get(), MPFR_RNDN);
      mpfr_ui_sub(exact.get(), 5, exact.get(), MPFR_RNDN);
    }
    mpfr_number nearest(64);
    mpfr_set(nearest.get(), exact.get(), MPFR_RNDN);
    EXPECT_IDENTICAL(read_whole_real(mpfr_text(nearest.get(), 25)).value, cycle.multiplier)
        << c.r << ", candidate " << c.candidate;
    set_exactly(got.get(), cycle.multiplier);
    mpfr_sub(got.get(), got.get(), exact.get(), MPFR_RNDN);
    EXPECT_LT(std::abs(mpfr_get_d(got.get(), MPFR_RNDN)), 1e-16)
        << c.r << ", candidate " << c.candidate;
  }
  // A repelling cycle is none: the fixed point 0 of r = 3.2, and a point
  // of the chaotic r = 3.9 with its candidate.
  EXPECT_EQ(0, refine_cycle(read_whole_real("3.2").value, read_whole_real("0").value, 1).period);
  EXPECT_EQ(0, refine_cycle(read_whole_real("3.9").value, read_whole_real("0.3").value, 5).period);
  EXPECT_TRUE(std::isnan(narrow_to_binary64(
      refine_cycle(read_whole_real("3.9").value, read_whole_real("0.3").value, 5).multiplier)));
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
