// The program's decimal conversion, iteration and narrowing against MPFR,
// bit for bit, on random cases with a fixed seed.  MPFR emulates the
// extended format exactly: a 64-bit significand, the exponent range of the
// format and subnormals (mpfr_subnormalize after every rounding), rounding
// to nearest with ties to even.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>

#include "extended/real.h"
#include "map/logistic_map.h"
#include "support/test_support.h"
#include "text/number_reader.h"

namespace {

constexpr int significand_bits = 64;
constexpr int min_normal_exponent = -16382;  // of the integer bit
constexpr int max_exponent = 16383;
constexpr int last_place_of_subnormals = -16445;

// MPFR writes a value as 0.1xxx * 2^e: the smallest subnormal 2^-16445 has
// e = -16444, and the largest finite value, just below 2^16384, e = 16384.
class extended_exponent_range {
 public:
  extended_exponent_range() : emin_(mpfr_get_emin()), emax_(mpfr_get_emax()) {
    mpfr_set_emin(last_place_of_subnormals + 1);
    mpfr_set_emax(max_exponent + 1);
  }
  ~extended_exponent_range() {
    mpfr_set_emin(emin_);
    mpfr_set_emax(emax_);
  }
  extended_exponent_range(const extended_exponent_range&) = delete;
  extended_exponent_range& operator=(const extended_exponent_range&) = delete;

 private:
  mpfr_exp_t emin_;
  mpfr_exp_t emax_;
};

class mpfr_number {
 public:
  explicit mpfr_number(mpfr_prec_t precision = significand_bits) { mpfr_init2(value_, precision); }
  ~mpfr_number() { mpfr_clear(value_); }
  mpfr_number(const mpfr_number&) = delete;
  mpfr_number& operator=(const mpfr_number&) = delete;
  mpfr_ptr get() { return value_; }
  [[nodiscard]] mpfr_srcptr get() const { return value_; }

 private:
  mpfr_t value_;
};

// Every emulated operation ends here: the second rounding to the subnormal
// grid, which mpfr_subnormalize does right given the first one's direction.
void round_as_extended(mpfr_ptr x, int ternary) { mpfr_subnormalize(x, ternary, MPFR_RNDN); }

// What the integer bit is worth, as a power of two; subnormals share the
// smallest normal exponent.
std::int64_t unbiased_exponent(const extended_fields& f) {
  return f.biased_exponent == 0 ? min_normal_exponent : f.biased_exponent - extended_exponent_bias;
}

void set_exactly(mpfr_ptr y, extended_real x) {
  const extended_fields f = fields_of(x);
  if (f.biased_exponent == extended_max_biased_exponent) {
    if ((f.significand << 1) != 0) {
      mpfr_set_nan(y);
    } else {
      mpfr_set_inf(y, f.negative ? -1 : 1);
    }
    return;
  }
  const auto last_place = static_cast<mpfr_exp_t>(unbiased_exponent(f) - 63);
  const int inexact = mpfr_set_uj_2exp(y, f.significand, last_place, MPFR_RNDN);
  EXPECT_EQ(0, inexact);
  if (f.negative) mpfr_neg(y, y, MPFR_RNDN);
}

// The extended value an emulated result stands for; NaN as the format's
// default NaN, since only "a NaN" is compared.
extended_real extended_of(mpfr_srcptr y) {
  const bool negative = mpfr_signbit(y) != 0;
  if (mpfr_nan_p(y)) return unread_extended();
  if (mpfr_inf_p(y)) {
    return make_extended({negative, extended_max_biased_exponent, std::uint64_t{1} << 63});
  }
  if (mpfr_zero_p(y)) return make_extended({negative, 0, 0});
  mpz_t z;
  mpz_init(z);
  // y = z * 2^e with |z| of exactly 64 bits.
  const mpfr_exp_t e = mpfr_get_z_2exp(z, y);
  mpz_abs(z, z);
  std::uint64_t significand = mpz_get_ui(z);
  mpz_clear(z);
  std::int64_t lead = e + 63;
  if (lead < min_normal_exponent) {
    significand >>= min_normal_exponent - lead;
    lead = min_normal_exponent;
  }
  const bool normal = (significand >> 63) != 0;
  const auto biased = static_cast<std::uint16_t>(normal ? lead + extended_exponent_bias : 0);
  return make_extended({negative, biased, significand});
}

bool same_result(extended_real expected, extended_real got) {
  if (is_nan(expected)) return is_nan(got);
  return identical(expected, got);
}

// Reports only the first few mismatches of a run of thousands.
class mismatch_log {
 public:
  explicit mismatch_log(const char* what) : what_(what) {}
  void add(const std::string& detail) {
    if (++count_ <= 10) ADD_FAILURE() << what_ << ": " << detail;
  }
  ~mismatch_log() {
    if (count_ > 10) ADD_FAILURE() << what_ << ": " << count_ << " mismatches in all";
  }

 private:
  const char* what_;
  int count_ = 0;
};

using random_engine = std::mt19937_64;

int uniform(random_engine& rng, int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(rng);
}
bool chance(random_engine& rng, double p) { return std::bernoulli_distribution(p)(rng); }

// A random finite extended value whose integer bit is worth 2^e, e in
// [low, high]; below the normal range it is a subnormal.
extended_real random_extended(random_engine& rng, int low, int high, bool negative = false) {
  const int e = uniform(rng, low, high);
  std::uint64_t significand = rng() | std::uint64_t{1} << 63;
  if (e < min_normal_exponent) {
    const int shift = std::min(min_normal_exponent - e, 63);
    significand >>= shift;
    return make_extended({negative, 0, significand});
  }
  return make_extended(
      {negative, static_cast<std::uint16_t>(e + extended_exponent_bias), significand});
}

// ---------------------------------------------------------------- decimal

std::string random_digits(random_engine& rng, std::size_t count) {
  std::string digits(count, '0');
  for (char& d : digits) d = static_cast<char>('0' + uniform(rng, 0, 9));
  digits[0] = static_cast<char>('1' + uniform(rng, 0, 8));
  return digits;
}

// 0.DIGITS * 10^exponent written with a random point position, sign and
// exponent letter, so that the grammar's paths all feed the conversion.
std::string written(random_engine& rng, const std::string& digits, long exponent, bool negative) {
  std::string text = negative ? "-" : (chance(rng, 0.1) ? "+" : "");
  const int point = uniform(rng, 0, static_cast<int>(std::min<std::size_t>(digits.size(), 40)));
  if (point == 0) text += chance(rng, 0.5) ? "0." : ".";
  text += digits.substr(0, static_cast<std::size_t>(point));
  if (point > 0) text += ".";
  text += digits.substr(static_cast<std::size_t>(point));
  text += chance(rng, 0.5) ? "e" : "E";
  text += std::to_string(exponent - point);
  return text;
}

// A decimal exponent for 0.DIGITS: anywhere in the range, or near the
// smallest subnormal (10^-4951) or the largest finite value (10^4932).
long random_decimal_exponent(random_engine& rng) {
  const int where = uniform(rng, 0, 3);
  if (where == 0) return uniform(rng, -4950, -4925);
  if (where == 1) return uniform(rng, 4925, 4934);
  return uniform(rng, -4960, 4945);
}

// A halfway point between a random extended value and its successor, with
// its leading digits: truncated, rounded up, or to nearest.  Near the edges
// of the format half the time; a quarter of the time between 2^63 and
// 2^130, where the halfway points themselves have at most 40 digits.
std::string near_halfway(random_engine& rng, std::size_t digit_count) {
  const int where = uniform(rng, 0, 3);
  const int low = where == 1 ? max_exponent - 60 : where == 2 ? 63 : last_place_of_subnormals;
  const int high = where == 0 ? min_normal_exponent + 60 : where == 2 ? 130 : max_exponent;
  const extended_fields f = fields_of(random_extended(rng, low, high));
  mpfr_number halfway(significand_bits + 1);
  mpfr_set_uj_2exp(halfway.get(), f.significand, 1, MPFR_RNDN);
  mpfr_add_ui(halfway.get(), halfway.get(), 1, MPFR_RNDN);  // 2m + 1, exact
  mpfr_mul_2si(halfway.get(), halfway.get(), static_cast<long>(unbiased_exponent(f) - 64),
               MPFR_RNDN);
  const mpfr_rnd_t modes[] = {MPFR_RNDZ, MPFR_RNDA, MPFR_RNDN};
  mpfr_exp_t exponent = 0;
  char* digits =
      mpfr_get_str(nullptr, &exponent, 10, digit_count, halfway.get(), modes[uniform(rng, 0, 2)]);
  std::string text = written(rng, digits, exponent, chance(rng, 0.2));
  mpfr_free_str(digits);
  return text;
}

// The exact decimal expansion of a halfway point: its thousands of digits
// must all be read to see the tie.  Or nudged off it: up by a digit just
// after it or far beyond the digits that the reader keeps, or down by
// nines out to that far place.
std::string exact_halfway(random_engine& rng) {
  const bool subnormal_edge = chance(rng, 0.5);
  const extended_fields f = fields_of(subnormal_edge ? random_extended(rng, -16445, -16300)
                                                     : random_extended(rng, -16445, 16383));
  const std::int64_t k = unbiased_exponent(f) - 64;  // halfway = (2m + 1) * 2^k
  mpz_t n;
  mpz_init_set_ui(n, f.significand);
  mpz_mul_2exp(n, n, 1);
  mpz_add_ui(n, n, 1);
  if (k >= 0) {
    mpz_mul_2exp(n, n, static_cast<mp_bitcnt_t>(k));
  } else {
    mpz_t five;
    mpz_init(five);
    mpz_ui_pow_ui(five, 5, static_cast<unsigned long>(-k));
    mpz_mul(n, n, five);
    mpz_clear(five);
  }
  constexpr std::size_t far = 13'000;
  const int nudge = uniform(rng, 0, 3);
  if (nudge == 3) mpz_sub_ui(n, n, 1);
  char* digits = mpz_get_str(nullptr, 10, n);
  mpz_clear(n);
  std::string text = chance(rng, 0.3) ? "-" : "";
  text += digits;
  std::free(digits);
  if (nudge == 1 || nudge == 2) {
    text += '.';
    text.append(nudge == 1 ? far : static_cast<std::size_t>(uniform(rng, 0, 30)), '0');
    text += '1';
  } else if (nudge == 3) {
    text += '.';
    text.append(far, '9');
  }
  if (k < 0) text += 'e' + std::to_string(k);
  return text;
}

std::string random_decimal(random_engine& rng, int case_number) {
  if (case_number % 200 == 0) return exact_halfway(rng);
  if (case_number % 200 == 1) {
    const auto count = static_cast<std::size_t>(uniform(rng, 1000, 20'000));
    return written(rng, random_digits(rng, count), random_decimal_exponent(rng), chance(rng, 0.5));
  }
  const auto count = static_cast<std::size_t>(uniform(rng, 1, 40));
  if (chance(rng, 0.4)) return near_halfway(rng, count);
  return written(rng, random_digits(rng, count), random_decimal_exponent(rng), chance(rng, 0.3));
}

// MPFR's reading, or no value when it overflows to an infinity.
std::optional<extended_real> reference_reading(const std::string& text) {
  const extended_exponent_range range;
  mpfr_number x;
  char* end = nullptr;
  round_as_extended(x.get(), mpfr_strtofr(x.get(), text.c_str(), &end, 10, MPFR_RNDN));
  EXPECT_EQ('\0', *end) << "MPFR did not take all of " << text.substr(0, 60);
  if (mpfr_inf_p(x.get())) return std::nullopt;
  return extended_of(x.get());
}

std::string head(const std::string& text) {
  return text.size() <= 80 ? text
                           : text.substr(0, 60) + "... (" + std::to_string(text.size()) + " chars)";
}

TEST(MpfrReference, DecimalConversionIsCorrectlyRounded) {
  random_engine rng(20261221);
  mismatch_log mismatches("decimal conversion");
  constexpr int cases = 80'000;
  for (int i = 0; i < cases; ++i) {
    const std::string text = random_decimal(rng, i);
    const std::optional<extended_real> expected = reference_reading(text);
    string_source in(text);
    const real_read got = read_real(in);
    if (!expected) {
      if (got.failure != read_failure::out_of_range)
        mismatches.add(head(text) + ": should be out of range");
    } else if (got.failure != read_failure::none || !identical(*expected, got.value)) {
      mismatches.add(head(text) + ": expected " + describe(*expected) + ", got " +
                     (got.failure == read_failure::none ? describe(got.value) : "a failure"));
    }
    if (!in.rest().empty())
      mismatches.add(head(text) + ": left \"" + head(std::string(in.rest())) + "\"");
  }
  RecordProperty("cases", cases);
}

// -------------------------------------------------------------- iteration

extended_real reference_iteration(extended_real r_value, extended_real x0, std::int32_t n) {
  const extended_exponent_range range;
  mpfr_number r, x, p, q;
  set_exactly(r.get(), r_value);
  set_exactly(x.get(), x0);
  for (; n > 0 && !mpfr_nan_p(x.get()); --n) {
    round_as_extended(p.get(), mpfr_mul(p.get(), r.get(), x.get(), MPFR_RNDN));
    round_as_extended(q.get(), mpfr_ui_sub(q.get(), 1, x.get(), MPFR_RNDN));
    round_as_extended(x.get(), mpfr_mul(x.get(), p.get(), q.get(), MPFR_RNDN));
  }
  return extended_of(x.get());
}

struct iteration_case {
  extended_real r;
  extended_real x0;
  std::int32_t n;
};

extended_real chaotic_r(random_engine& rng) {
  // r in [3.57, 4): the integer bit is worth 2, so r = significand * 2^-62.
  const auto low = static_cast<std::uint64_t>(3.57L * 0x1p62L);
  const std::uint64_t significand = std::uniform_int_distribution<std::uint64_t>(low)(rng);
  return make_extended({false, extended_exponent_bias + 1, significand});
}

iteration_case random_iteration(random_engine& rng) {
  const auto steps = static_cast<std::int32_t>(uniform(rng, 100, 2000));
  switch (uniform(rng, 0, 19)) {
    case 0:  // other growth rates, negative ones too, and starts outside [0, 1]
      return {random_extended(rng, -3, 1, chance(rng, 0.5)),
              random_extended(rng, -10, 1, chance(rng, 0.3)), steps};
    case 1:  // huge growth rates: on to an infinity, or a NaN
      return {random_extended(rng, 16, max_exponent, chance(rng, 0.3)),
              random_extended(rng, -20, 0), steps};
    case 2:  // a shrinking orbit that passes through the subnormals to zero
      return {random_extended(rng, -1, -1), random_extended(rng, -16445, -16200), steps};
    case 3:  // tiny growth rates: subnormal products, then zero
      return {random_extended(rng, -16445, -16000, chance(rng, 0.5)), random_extended(rng, -20, 0),
              uniform(rng, 1, 10)};
    case 4:  // a growing orbit that passes the overflow threshold
      return {random_extended(rng, 2, 2), random_extended(rng, -30, -1, true), uniform(rng, 1, 30)};
    default:
      return {chaotic_r(rng), random_extended(rng, -8, -1), steps};
  }
}

TEST(MpfrReference, IterationRoundsEveryStepAsTheExtendedFormat) {
  random_engine rng(4201);
  mismatch_log mismatches("iteration");
  constexpr int cases = 20'000;
  for (int i = 0; i < cases; ++i) {
    const iteration_case c = random_iteration(rng);
    const extended_real expected = reference_iteration(c.r, c.x0, c.n);
    const extended_real got = iterate_logistic_map(c.r, c.x0, c.n);
    if (!same_result(expected, got)) {
      mismatches.add("r " + describe(c.r) + " x0 " + describe(c.x0) + " n " + std::to_string(c.n) +
                     ": expected " + describe(expected) + ", got " + describe(got));
    }
  }
  RecordProperty("cases", cases);
}

// -------------------------------------------------------------- narrowing

// Mostly values at binary64's rounding boundary: the dropped bits exactly
// half a unit, or one bit off it, in the normal and the subnormal range.
extended_real random_for_narrowing(random_engine& rng) {
  const int where = uniform(rng, 0, 3);
  const int e = where == 0   ? uniform(rng, -1080, -1020)
                : where == 1 ? uniform(rng, 1020, 1025)
                             : uniform(rng, -1100, 1030);
  std::uint64_t significand = rng() | std::uint64_t{1} << 63;
  const int dropped =
      std::min(63, 11 + std::max(0, -1022 - e));  // bits below binary64's last place
  const std::uint64_t mask = (std::uint64_t{1} << dropped) - 1;
  const std::uint64_t half = std::uint64_t{1} << (dropped - 1);
  switch (uniform(rng, 0, 3)) {
    case 0:
      significand = (significand & ~mask) | half;
      break;
    case 1:
      significand = (significand & ~mask) | (half - 1);
      break;
    case 2:
      significand = (significand & ~mask) | (half + 1);
      break;
    default:
      break;
  }
  return make_extended(
      {chance(rng, 0.5), static_cast<std::uint16_t>(e + extended_exponent_bias), significand});
}

TEST(MpfrReference, NarrowingToBinary64RoundsToNearestEven) {
  random_engine rng(64);
  mismatch_log mismatches("narrowing");
  constexpr int cases = 40'000;
  mpfr_number x;
  for (int i = 0; i < cases; ++i) {
    const extended_real value = random_for_narrowing(rng);
    set_exactly(x.get(), value);
    const double expected = mpfr_get_d(x.get(), MPFR_RNDN);
    const double got = narrow_to_binary64(value);
    if (std::bit_cast<std::uint64_t>(expected) != std::bit_cast<std::uint64_t>(got)) {
      mismatches.add(describe(value) + ": expected " + std::to_string(expected) + ", got " +
                     std::to_string(got));
    }
  }
  RecordProperty("cases", cases);
}

}  // namespace
