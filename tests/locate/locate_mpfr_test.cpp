// The located values against MPFR at 256 bits: each superstable r, onset
// and doubling solved again by Newton's method in MPFR from the printed
// value, and held to the enclosure and to every printed digit.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "locate/cascade.h"
#include "locate/enclosure.h"
#include "locate/kneading.h"
#include "locate/windows.h"
#include "support/test_support.h"
#include "text/significant_text.h"

namespace {

// The program's values have 64-bit significands, so 256 bits leave some 190 spare for the
// cancellation in Newton's differences and for the rounding piled up over long orbits.
constexpr mpfr_prec_t reference_bits = 256;

// Owns one mpfr_t. Every constructor goes through the default one, so the value is initialised
// before it is set and cleared once. Declaring the copy operations suppresses the implicit moves,
// so returning or storing a number never shares its storage. All have the same precision, which
// makes copies exact.
class number {
 public:
  number() { mpfr_init2(value_, reference_bits); }
  explicit number(double exact) : number() { mpfr_set_d(value_, exact, MPFR_RNDN); }
  number(const number& other) : number() { mpfr_set(value_, other.value_, MPFR_RNDN); }
  number& operator=(const number& other) {
    mpfr_set(value_, other.value_, MPFR_RNDN);
    return *this;
  }
  ~number() { mpfr_clear(value_); }
  mpfr_ptr get() { return value_; }
  mpfr_srcptr get() const { return value_; }

 private:
  mpfr_t value_;
};

number operator+(const number& a, const number& b) {
  number s;
  mpfr_add(s.get(), a.get(), b.get(), MPFR_RNDN);
  return s;
}
number operator-(const number& a, const number& b) {
  number s;
  mpfr_sub(s.get(), a.get(), b.get(), MPFR_RNDN);
  return s;
}
number operator*(const number& a, const number& b) {
  number s;
  mpfr_mul(s.get(), a.get(), b.get(), MPFR_RNDN);
  return s;
}
number operator/(const number& a, const number& b) {
  number s;
  mpfr_div(s.get(), a.get(), b.get(), MPFR_RNDN);
  return s;
}

// The significand is an integer whose top bit, bit 63, has weight 2^(exponent - bias); hence the
// extra -63. For 1.0 this is 2^63 * 2^-63. Its 64 bits fit in 256, so nothing is rounded, and the
// enclosure comparisons rest on that.
number exactly(extended_real x) {
  const extended_fields f = fields_of(x);
  number y;
  mpfr_set_uj_2exp(y.get(), f.significand, f.biased_exponent - extended_exponent_bias - 63,
                   MPFR_RNDN);
  if (f.negative) mpfr_neg(y.get(), y.get(), MPFR_RNDN);
  return y;
}

// f^P and its derivatives in x and r at one point.
struct jet {
  // In order: f^P, its derivative in x (the multiplier on a cycle), in r, twice in x, and once in
  // each. jet_at fills them by position, so the order must stay.
  number value, slope, r_slope, curvature, cross;
};

// Carries the derivatives along the orbit by the chain rule, starting from the identity map: slope
// 1, the rest 0. One step at r = 4, x = 0.25 has centre 0.5 and factor 2, and gives value 0.75,
// slope 2, r slope 0.1875, curvature -8, cross 0.5.
jet jet_at(const number& r, number x, std::int64_t period) {
  const number one(1), two(2);
  number a(1), b(0), c(0), m(0);
  for (std::int64_t k = 0; k < period; ++k) {
    const number centre = one - two * x;
    const number factor = r * centre;
    // The order of these updates matters: each line needs the previous step's a, b and x, so the
    // second derivatives go first and x last.
    m = centre * a - two * r * b * a + factor * m;
    c = factor * c - two * r * a * a;
    b = x * (one - x) + factor * b;
    a = factor * a;
    x = r * x * (one - x);
  }
  return {x, a, b, c, m};
}

// Newton's method in r on f^P(1/2) = 1/2. Correct digits roughly double at each step, so from a
// guess good to double-extended precision eight steps are ample. A guess near another root would
// lead there, and the enclosure check would then fail.
number superstable_reference(extended_real guess, std::int64_t period) {
  number r = exactly(guess);
  const number half(0.5);
  for (int k = 0; k < 8; ++k) {
    const jet j = jet_at(r, half, period);
    r = r - (j.value - half) / j.r_slope;
  }
  return r;
}

// The cycle through 1/2 at R followed in r to near `guess`, then the pair
// (x, r) with f^P(x) = x and multiplier `target` by Newton's method in both.
number multiplier_reference(extended_real superstable, extended_real guess, std::int64_t period,
                            double target) {
  const number wanted(target), one(1), end = exactly(guess), start = exactly(superstable);
  number x(0.5);
  // Geometrically closer to the end: at a fold the cycle's x moves as the
  // square root of the distance.
  for (int step = 0; step <= 30; ++step) {
    // The scale runs from 1, where r is the superstable value and x = 1/2 is on the cycle, down to
    // 2^-30. Each solved x is the start for the next r, which keeps the iteration on the same
    // cycle.
    number scale;
    mpfr_set_ui_2exp(scale.get(), 1, -step, MPFR_RNDN);
    const number r = end + (start - end) * scale;
    // Newton in x alone, with r held. The divisor slope - 1 tends to 0 at a fold, so this stage
    // stops just short of the end and leaves the rest to the joint solve.
    for (int k = 0; k < 8; ++k) {
      const jet j = jet_at(r, x, period);
      x = x - (j.value - x) / (j.slope - one);
    }
  }
  number r = end;
  for (int k = 0; k < 10; ++k) {
    const jet j = jet_at(r, x, period);
    // The two residuals are g for the cycle and h for the multiplier. The Jacobian is [a, r_slope;
    // curvature, cross], solved by Cramer's rule. At a fold a is 0, but the determinant is then
    // -r_slope * curvature, which need not vanish. Everything is taken from j before x changes, so
    // both corrections belong to the same point.
    const number g = j.value - x, h = j.slope - wanted, a = j.slope - one;
    const number det = a * j.cross - j.r_slope * j.curvature;
    x = x - (g * j.cross - j.r_slope * h) / det;
    r = r - (a * h - j.curvature * g) / det;
  }
  return r;
}

// Where the orbit of 1/2 lands on the cycle of period Q, f^n(1/2) = q:
// Newton's method in r, q solved again at each r from f^n(1/2).  Also
// checked: q is the cycle's point nearest 1/2 and its multiplier is on the
// side asked for, beyond +1 or -1.
number landing_reference(extended_real guess, std::int64_t steps, std::int64_t period, int side) {
  const number one(1), half(0.5);
  number r = exactly(guess);
  number q;
  for (int k = 0; k < 8; ++k) {
    const jet orbit = jet_at(r, half, steps);
    // Near the solution the landing point is almost on the cycle, so starting q here picks the
    // cycle point that the orbit meets, not another one.
    q = orbit.value;
    jet cycle;
    for (int i = 0; i < 8; ++i) {
      cycle = jet_at(r, q, period);
      q = q - (cycle.value - q) / (cycle.slope - one);
    }
    // Evaluated again because the loop's last jet belongs to the q before its final correction.
    cycle = jet_at(r, q, period);
    // How fast q itself moves with r, from differentiating f^Q(q) = q: dq/dr = r_slope / (1 -
    // slope). Without it the step below would treat the target as fixed and lose Newton's
    // quadratic convergence.
    const number moving = cycle.r_slope / (one - cycle.slope);
    r = r - (orbit.value - q) / (orbit.r_slope - moving);
  }
  const jet cycle = jet_at(r, q, period);
  // mpfr_cmp_si gives the sign of slope - side, and multiplying by side turns it outward: a slope
  // of -1.5 with side -1 compares negative and passes, while -0.5 fails.
  EXPECT_GT(mpfr_cmp_si(cycle.slope.get(), side) * side, 0) << "multiplier";
  number nearest = q - half;
  mpfr_abs(nearest.get(), nearest.get(), MPFR_RNDN);
  number x = q;
  // Visits the other period - 1 points of the cycle; for a fixed point there are none.
  for (std::int64_t k = 1; k < period; ++k) {
    x = number(jet_at(r, x, 1).value);
    number distance = x - half;
    mpfr_abs(distance.get(), distance.get(), MPFR_RNDN);
    EXPECT_GT(mpfr_cmp(distance.get(), nearest.get()), 0) << "a point nearer 1/2";
  }
  return r;
}

// The enclosure holds the reference, and the printed digits are its own.
void expect_located(const enclosure& e, const number& reference, const std::string& what) {
  // Both ends count as inside. The sign of a quantity is checked only here, since the digit
  // comparison below drops it.
  EXPECT_LE(mpfr_cmp(exactly(e.low).get(), reference.get()), 0) << what;
  EXPECT_GE(mpfr_cmp(exactly(e.high).get(), reference.get()), 0) << what;
  const std::string printed = shared_digits(e, most_significant_digits);
  std::string digits;
  for (const char c : printed) {
    if (c >= '0' && c <= '9') digits += c;
  }
  mpfr_exp_t exponent = 0;
  // MPFR rounds the reference to nearest at the printed number of digits, so the printed text must
  // be rounded too, not cut off. Its string has no point: the value is 0.DIGITS times 10^exponent,
  // so 3.83 is "383" with exponent 1. The last check thus requires a magnitude from 1 up to 10.
  char* text = mpfr_get_str(nullptr, &exponent, 10, digits.size(), reference.get(), MPFR_RNDN);
  const std::string expected = text[0] == '-' ? text + 1 : text;
  mpfr_free_str(text);
  EXPECT_EQ(digits, expected) << what << ": " << printed;
  EXPECT_EQ(exponent, 1) << what;
}

TEST(LocatedAgainstMpfr, CascadeRowsWithDeltaAndAlpha) {
  constexpr int depth = 9;
  const std::vector<cascade_row> rows = locate_cascade(depth);
  std::vector<number> superstable, distance;
  for (int k = 0; k <= depth; ++k) {
    const cascade_row& row = rows[static_cast<std::size_t>(k)];
    superstable.push_back(superstable_reference(row.superstable.low, row.period));
    expect_located(row.superstable, superstable.back(), "R_" + std::to_string(k));
    if (k >= 1) {
      const enclosure& parent = rows[static_cast<std::size_t>(k - 1)].superstable;
      // A row's onset is where its parent cycle, of half the period, reaches multiplier -1. For
      // period 2 the parent is the fixed point, with multiplier 2 - r, giving r = 3.
      const number onset = multiplier_reference(parent.low, row.onset.low, row.period / 2, -1);
      expect_located(row.onset, onset, "r_" + std::to_string(k));
      // The signed distance from 1/2 to the cycle point half a period away. Its sign alternates
      // from row to row, which makes alpha negative. The first entry belongs to k = 1, so two
      // exist once k is 2.
      distance.push_back(jet_at(superstable.back(), number(0.5), row.period / 2).value -
                         number(0.5));
      const std::int64_t half_period = row.period / 2;
      // At a merging, 1/2 lands on the now unstable parent cycle after three of its periods: for
      // period 2, the third iterate is the fixed point.
      expect_located(*row.merging,
                     landing_reference(row.merging->low, 3 * half_period, half_period, -1),
                     "M_" + std::to_string(k));
    }
    if (k >= 2) {
      const auto n = superstable.size();
      // Here n is k + 1, so this is (R_(k-1) - R_(k-2)) / (R_k - R_(k-1)). For k = 2 it is about
      // 1.2361 / 0.2625 = 4.709.
      const number delta =
          (superstable[n - 2] - superstable[n - 3]) / (superstable[n - 1] - superstable[n - 2]);
      expect_located(*row.delta, delta, "delta_" + std::to_string(k));
      const number alpha = distance[distance.size() - 2] / distance.back();
      expect_located(*row.alpha, alpha, "alpha_" + std::to_string(k));
    }
  }
}

TEST(LocatedAgainstMpfr, EveryWindowOfPeriodSeven) {
  constexpr int period = 7;
  const auto rows = locate_windows(period, extended_from_text("1"), extended_from_text("4"));
  // Period 7 has (2^7 - 2) / 7 = 18 cycles at r = 4. As 7 is odd none comes from a doubling, and
  // each fold makes two, hence 9 windows.
  ASSERT_EQ(rows.size(), 9u);
  for (const window_row& row : rows) {
    expect_located(row.superstable, superstable_reference(row.superstable.low, period),
                   row.word + " superstable");
    expect_located(row.onset, multiplier_reference(row.superstable.low, row.onset.low, period, 1),
                   row.word + " fold");
    expect_located(row.doubling,
                   multiplier_reference(row.superstable.low, row.doubling.low, period, -1),
                   row.word + " doubling");
  }
}

// Each window's end: the crisis with its twin after a fold, the merging of
// its bands after a doubling.
TEST(LocatedAgainstMpfr, TheEndOfEveryWindowOfPeriodsThreeToSeven) {
  for (int period = 3; period <= 7; ++period) {
    for (const window_row& row :
         locate_windows(period, extended_from_text("1"), extended_from_text("4"))) {
      const bool folded = row.born == "fold";
      // A fold-born window ends on its own period's unstable twin, whose multiplier is above +1,
      // after two periods. One born by doubling ends on the parent cycle, below -1, after three
      // parent periods: for period 6 that is cycle 3 and 9 steps.
      const std::int64_t cycle = folded ? period : period / 2;
      expect_located(
          row.end,
          landing_reference(row.end.low, folded ? 2 * cycle : 3 * cycle, cycle, folded ? 1 : -1),
          row.word + " end");
    }
  }
}

// Deep rows, each printed digit of the merging against MPFR.
TEST(LocatedAgainstMpfr, DeepMergings) {
  const std::vector<cascade_row> rows = locate_cascade(14);
  // The work grows with the period, and row 14's is four times row 12's. Rows 1 to 9 are covered
  // by the cascade test above.
  for (int k = 12; k <= 14; ++k) {
    const cascade_row& row = rows[static_cast<std::size_t>(k)];
    const std::int64_t half_period = row.period / 2;
    expect_located(*row.merging,
                   landing_reference(row.merging->low, 3 * half_period, half_period, -1),
                   "M_" + std::to_string(k));
  }
}

TEST(LocatedAgainstMpfr, ThePeriodSixWindowBornByDoubling) {
  const auto rows = locate_windows(6, extended_from_text("3.84"), extended_from_text("3.85"));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].born, "doubling");
  const auto three = locate_windows(3, extended_from_text("1"), extended_from_text("4"));
  EXPECT_TRUE(identical(rows[0].onset.low, three[0].doubling.low));
  EXPECT_TRUE(identical(rows[0].onset.high, three[0].doubling.high));
  // Solved as period 3 with multiplier -1. The same point taken as period 6 with multiplier +1 has
  // both slope - 1 and the curvature equal to 0, so the joint solve would divide by zero.
  expect_located(rows[0].onset,
                 multiplier_reference(three[0].superstable.low, three[0].doubling.low, 3, -1),
                 "period 3 doubling");
}

// Feigenbaum's delta, 4.669201609102990671853..., from the literature: the
// extrapolated line's digits are all its own, and more rows give no fewer.
// Feigenbaum's alpha, -2.502907875095892822283..., the same way.
struct limit_case {
  const char* line;
  const char* exact;
  // The least number of digits required at 16 rows and at 18; 11 digits of delta are 4.6692016091.
  std::size_t digits_at_16;
};

class ExtrapolatedLimit : public testing::TestWithParam<limit_case> {};

TEST_P(ExtrapolatedLimit, OfMoreRowsNeverFewerDigits) {
  number delta;
  mpfr_set_str(delta.get(), GetParam().exact, 10, MPFR_RNDN);
  mpfr_abs(delta.get(), delta.get(), MPFR_RNDN);
  std::size_t before = 0;
  // The row counts must ascend, because `before` carries the digit count from one table to the
  // next.
  for (const auto& [rows, least] : {std::pair{13, std::size_t{8}},
                                    {15, std::size_t{8}},
                                    {16, GetParam().digits_at_16},
                                    {18, GetParam().digits_at_16}}) {
    const std::string table = cascade_table(locate_cascade(rows), most_significant_digits);
    const std::string prefix = GetParam().line;
    // The last line with this prefix is the one read. The value ends at the next space; with no
    // space left, substr runs to the end of the table.
    const std::size_t at = table.rfind(prefix);
    ASSERT_NE(at, std::string::npos);
    const std::size_t start = at + prefix.size();
    const std::string printed = table.substr(start, table.find(' ', start) - start);
    std::string digits;
    for (const char c : printed) {
      if (c != '.' && c != '-') digits += c;
    }
    EXPECT_GE(digits.size(), least) << rows << ": " << printed;
    EXPECT_GE(digits.size(), before) << rows << ": " << printed;
    before = digits.size();
    mpfr_exp_t exponent = 0;
    // The sign was dropped on both sides, by mpfr_abs and by the filter above, so the digit
    // strings compare directly. The sign itself is not checked here.
    char* text = mpfr_get_str(nullptr, &exponent, 10, digits.size(), delta.get(), MPFR_RNDN);
    EXPECT_EQ(digits, std::string(text)) << rows << ": " << printed;
    mpfr_free_str(text);
  }
}

INSTANTIATE_TEST_SUITE_P(
    DeltaAndAlpha, ExtrapolatedLimit,
    testing::Values(limit_case{"# delta ", "4.669201609102990671853203820466201617258", 11},
                    limit_case{"# alpha ", "-2.502907875095892822283902873218215786381", 11}));

}  // namespace
