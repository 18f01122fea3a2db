#include "measure/lyapunov.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "extended/rounding.h"
#include "measure/fixed_log.h"
#include "measure/multiword.h"
#include "text/significant_text.h"
#include "measure/wide_fixed.h"

namespace {

enum class log_kind { finite, minus_infinity, not_a_number };

// A finite non-zero value as s 2^(exponent - 63), s's top bit set.
struct normalized {
  bool negative;
  std::int32_t exponent;
  std::uint64_t significand;
};

// No value for zero; kind not_a_number for infinities and NaNs.
log_kind normalize(const extended_real& x, normalized& out) {
  const extended_fields f = fields_in_memory(x);
  if (f.biased_exponent == extended_max_biased_exponent) return log_kind::not_a_number;
  if (f.significand == 0) return log_kind::minus_infinity;
  const int lead = std::countl_zero(f.significand);
  const int biased = f.biased_exponent != 0 ? f.biased_exponent : 1;
  out = {f.negative, biased - extended_exponent_bias - lead, f.significand << lead};
  return log_kind::finite;
}

// |a + b| or |a - b| of two magnitudes s 2^(e - 63), to 128 bits: exact
// when their places overlap within 128 bits, and otherwise within 2^-126 of
// the result (the smaller is then below a quarter of the larger, so no
// cancellation).  minus_infinity when it is 0.
log_kind combine(bool add, normalized a, normalized b, log_argument& out) {
  if (a.exponent < b.exponent || (a.exponent == b.exponent && a.significand < b.significand)) {
    std::swap(a, b);
  }
  const std::int64_t d = std::int64_t{a.exponent} - b.exponent;
  std::uint64_t small_high = 0, small_low = 0;
  if (d == 0) {
    small_high = b.significand;
  } else if (d < 64) {
    small_high = b.significand >> d;
    small_low = b.significand << (64 - d);
  } else if (d < 128) {
    small_low = b.significand >> (d - 64);
  }
  std::int32_t exponent = a.exponent;
  std::uint64_t high, low;
  if (add) {
    low = small_low;
    high = a.significand + small_high;
    if (high < a.significand) {  // the carry out: one place up
      low = low >> 1 | high << 63;
      high = high >> 1 | std::uint64_t{1} << 63;
      ++exponent;
    }
  } else {
    low = 0 - small_low;
    high = a.significand - small_high - (small_low != 0 ? 1 : 0);
    if (high == 0 && low == 0) return log_kind::minus_infinity;
    if (high == 0) {
      high = low;
      low = 0;
      exponent -= 64;
    }
    const int lead = std::countl_zero(high);
    if (lead != 0) {
      high = high << lead | low >> (64 - lead);
      low <<= lead;
      exponent -= lead;
    }
  }
  out = {high, low, exponent};
  return log_kind::finite;
}

// |1 - 2 x| as the logarithm's argument.
log_kind derivative_factor(const extended_real& x, log_argument& out) {
  normalized twice_x{};
  const log_kind kind = normalize(x, twice_x);
  if (kind == log_kind::not_a_number) return kind;
  if (kind == log_kind::minus_infinity) {  // x = 0
    out = {std::uint64_t{1} << 63, 0, 0};
    return log_kind::finite;
  }
  ++twice_x.exponent;
  const normalized one{false, 0, std::uint64_t{1} << 63};
  return combine(twice_x.negative, one, twice_x, out);
}

// The fast estimate's product of the factors 1 - 2x in the extended format
// itself: its operations round exactly alike on every platform, each
// within 2^-64, so each point's logarithm is within 2^-63 of the exact one.
// Four products side by side, each brought back to [1, 2) every 128 factors
// (its exponent kept apart), so that no chain of dependent multiplications
// bounds the speed and none overflows: |x| < 2^10 makes 2^-64 <= |1 - 2x|
// < 2^11 or 1 - 2x = 0.  Other points are logarithms of their own.
class factor_product {
 public:
  static constexpr std::size_t lanes = 4;
  static constexpr std::size_t block = 128 * lanes;

  // The factors of points, those of the points out of range left to
  // out_of_range(x).
  template <class OutOfRange>
  void multiply(std::span<const extended_real> points, OutOfRange out_of_range) {
    const extended_real one(1), two(2);
    // The factor of one point, or 1 for a point out of range.
    const auto factor = [&](const extended_real& x) {
      if (fields_in_memory(x).biased_exponent >= extended_exponent_bias + 10) [[unlikely]] {
        out_of_range(x);
        return one;
      }
      return one - two * x;
    };
    for (std::size_t first = 0; first < points.size(); first += block) {
      const std::size_t last = std::min(points.size(), first + block);
      // In locals, so that the four products stay in registers.
      extended_real p0 = products_[0], p1 = products_[1], p2 = products_[2], p3 = products_[3];
      std::size_t k = first;
      for (; k + lanes <= last; k += lanes) {
        p0 = p0 * factor(points[k]);
        p1 = p1 * factor(points[k + 1]);
        p2 = p2 * factor(points[k + 2]);
        p3 = p3 * factor(points[k + 3]);
      }
      for (; k < last; ++k) p0 = p0 * factor(points[k]);
      products_ = {p0, p1, p2, p3};
      normalize();
    }
  }

  [[nodiscard]] bool zero() const { return zero_; }
  // ln |product of all the factors|.
  [[nodiscard]] wide_fixed log() const {
    wide_fixed sum = the_log_table().log_2.times(exponent_);
    for (const extended_real& product : products_) {
      sum += precise_log({fields_of(product).significand, 0, 0});
    }
    return sum;
  }

 private:
  void normalize() {
    for (extended_real& product : products_) {
      const extended_fields f = fields_of(product);
      if (f.significand == 0) {
        zero_ = true;
        product = extended_real(1);
        continue;
      }
      exponent_ += f.biased_exponent - extended_exponent_bias;
      product = make_extended({false, extended_exponent_bias, f.significand});
    }
  }

  std::array<extended_real, lanes> products_{extended_real(1), extended_real(1), extended_real(1),
                                             extended_real(1)};
  std::int64_t exponent_ = 0;
  bool zero_ = false;
};

// The exact mean lies within error of mean.
struct lyapunov_estimate {
  log_kind kind;
  wide_fixed mean;
  wide_fixed error;
};

log_kind worse(log_kind a, log_kind b) { return a > b ? a : b; }

lyapunov_estimate estimate(extended_real r, std::span<const extended_real> points, bool precise) {
  normalized r_value{};
  log_kind kind = points.empty() ? log_kind::not_a_number : normalize(r, r_value);
  if (kind == log_kind::minus_infinity) {  // r = 0: ln 0, unless a point is no number
    const bool all_finite = std::all_of(points.begin(), points.end(), [](const extended_real& x) {
      return fields_in_memory(x).biased_exponent != extended_max_biased_exponent;
    });
    return {all_finite ? kind : log_kind::not_a_number, {}, {}};
  }
  if (kind != log_kind::finite) return {kind, {}, {}};
  const wide_fixed log_r = precise_log({r_value.significand, 0, r_value.exponent});
  const log_table& table = the_log_table();
  std::array<std::uint64_t, 1 << log_table_bits> rows{};
  std::int64_t exponents = 0;
  std::uint64_t fast_high = 0, fast_low = 0;  // the fast logarithms' sum, 2^-63 units
  wide_fixed sum;
  if (precise) {
    for (const extended_real& x : points) {
      log_argument y{};
      const log_kind point_kind = derivative_factor(x, y);
      if (point_kind == log_kind::finite) [[likely]] {
        sum += precise_log(y);
      } else {
        kind = worse(kind, point_kind);
      }
    }
  } else {
    factor_product product;
    product.multiply(points, [&](const extended_real& x) {
      log_argument y{};
      const log_kind point_kind = derivative_factor(x, y);
      if (point_kind != log_kind::finite) {
        kind = worse(kind, point_kind);
        return;
      }
      const int row = log_table_row(y.high);
      ++rows[static_cast<std::size_t>(row)];
      exponents += y.exponent;
      const std::uint64_t log1p =
          fast_log1p_of_reduced(y.high, table.reciprocal[static_cast<std::size_t>(row)]);
      fast_low += log1p;
      fast_high += fast_low < log1p ? 1 : 0;
    });
    if (product.zero()) kind = worse(kind, log_kind::minus_infinity);
    sum = product.log() + table.log_2.times(exponents) +
          wide_fixed::from_bits(fast_high, fast_low, 63);
    for (std::size_t row = 0; row < rows.size(); ++row) {
      if (rows[row] != 0) {
        sum += table.minus_log_reciprocal[row].times(static_cast<std::int64_t>(rows[row]));
      }
    }
  }
  if (kind != log_kind::finite) return {kind, {}, {}};
  const auto count = static_cast<std::uint32_t>(points.size());
  return {log_kind::finite, sum.divided_by(count) + log_r,
          wide_fixed::from_bits(0, 1, precise ? 121 : 60)};
}

// A bound of the mean as the writers take it: (high 2^64 + low) 2^exponent,
// high's top bit set, low's last bit set when any bit below them is.
struct bound {
  bool negative;
  bool zero;
  std::uint64_t high;
  std::uint64_t low;
  std::int64_t exponent;
};

bound bound_of(const wide_fixed& value) {
  if (value.is_zero()) return {false, true, 0, 0, 0};
  const wide_fixed::leading_bits bits = value.leading();
  return {value.negative(), false, bits.high, bits.low | (bits.sticky ? 1 : 0),
          std::int64_t{bits.exponent} - 127};
}

bound bound_of(const multiword& value) {
  if (value.is_zero()) return {false, true, 0, 0, 0};  // an exact 0 is +0
  const std::vector<std::uint64_t>& w = value.words;
  const std::size_t n = w.size();
  if (n == 1) return {value.negative, false, w[0], 0, value.exponent - 64};
  const bool sticky = std::any_of(w.begin(), w.end() - 2, [](std::uint64_t x) { return x != 0; });
  return {value.negative, false, w[n - 1], w[n - 2] | (sticky ? 1 : 0),
          value.exponent + 64 * static_cast<std::int64_t>(n - 2)};
}

// Below half the least positive value of the format the mean is written
// as a zero of its sign.
constexpr std::int64_t zero_place = -16446;

std::uint64_t binary64_bits(const bound& b) {
  const std::uint64_t sign = b.negative ? std::uint64_t{1} << 63 : 0;
  if (b.zero) return sign;
  return round_to_binary64_bits(b.negative, b.exponent + 127, b.high, b.low);
}

std::string text_of(const bound& b, int digits) {
  if (b.zero || b.exponent + 128 <= zero_place) return b.negative ? "-0" : "0";
  return significant_text(b.negative, b.high, b.low, static_cast<std::int32_t>(b.exponent),
                          digits);
}

// ln(1 + d) rounded toward to, for |d| < 2^-8, by its series to `words`
// words, with a bound on the rounding of its terms and the rest.
multiword log1p_series(const multiword& d, std::size_t words, rounding_direction to) {
  const std::size_t inner = words + 1;
  const std::uint32_t terms = 8 * static_cast<std::uint32_t>(words) + 10;
  multiword sum, power = d;
  for (std::uint32_t k = 1; k <= terms; ++k) {
    const multiword term = divide(power, k, inner, rounding_direction::down);
    sum = add(sum, k % 2 == 1 ? term : negated(term), inner, rounding_direction::down);
    power = multiply(power, d, inner, rounding_direction::down);
  }
  // Each operation within a unit of |d| 2^(1 - 64 inner), at most 2 terms + 3
  // of them weighing on the sum; the rest is below 2 |d|^(terms + 1).
  const std::int64_t slack = std::bit_width(2 * terms + 3) + 6;
  const multiword error =
      power_of_two(d.top() - 64 * static_cast<std::int64_t>(inner) + slack, to == rounding_direction::down);
  return add(sum, error, words, to);
}

multiword multiword_of_fixed(const wide_fixed& value) {
  const wide_fixed magnitude = value.negative() ? -value : value;
  multiword result{value.negative(), -wide_fixed::fraction_bits, {}};
  for (std::size_t k = 0; k < 4; ++k) result.words.push_back(magnitude.word(k));
  return add(result, multiword{}, 4, rounding_direction::down);  // normalized
}

// ln(1 + d) rounded toward to; no value when the bound leaves the logarithm's
// argument out of its range.
std::optional<multiword> log1p_bound(const multiword& d, std::size_t words,
                                     rounding_direction to) {
  if (d.is_zero()) return d;
  if (d.top() <= -8) return log1p_series(d, words, to);
  const multiword p = add(d, power_of_two(0), words, to);
  if (p.is_zero() || p.negative || p.top() > 1 << 30 || p.top() < -(1 << 30)) return std::nullopt;
  const bound b = bound_of(p);
  // ln of the leading 128 bits, within 2^-123; they are within a unit of
  // them below p, a relative 2^-127.
  const wide_fixed log = precise_log({b.high, b.low, static_cast<std::int32_t>(b.exponent + 127)});
  const wide_fixed error = wide_fixed::from_bits(0, 1, 121);
  return add(multiword_of_fixed(to == rounding_direction::down ? log - error : log + error), multiword{},
             words, to);
}

// |r (1 - 2 x)| - 1 rounded toward to, from r - 1 and 2 r x so that a
// factor near 1 keeps every bit of its distance from 1.
std::optional<multiword> factor_less_one(const multiword& r, const extended_real& x,
                                         std::size_t words, rounding_direction to) {
  multiword twice_r_x = multiply(r, multiword_of(x), words, to);  // exact: 128 bits
  twice_r_x.exponent += 1;
  const multiword low = add(r, negated(twice_r_x), words, rounding_direction::down);
  const multiword high = add(r, negated(twice_r_x), words, rounding_direction::up);
  const bool positive = !low.is_zero() && !low.negative;
  const bool negative = !high.is_zero() && high.negative;
  if (!positive && !negative) return std::nullopt;  // a factor 0: the estimate says -inf
  // |r - 2 r x| - 1 = (r - 1) - 2 r x or -(r + 1) + 2 r x.
  const multiword one = power_of_two(0);
  return positive ? add(add(r, negated(one), words, to), negated(twice_r_x), words, to)
                  : add(add(negated(r), negated(one), words, to), twice_r_x, words, to);
}

// Bounds of the exact mean from the product P of the factors, kept as
// P - 1 to `words` words: where the mean is small, relatively as close as
// the words allow.  (P - 1)(1 + u) + u = P (1 + u) - 1 grows with both.
std::optional<std::pair<multiword, multiword>> product_mean_bounds(
    extended_real r, std::span<const extended_real> points, std::size_t words) {
  const multiword r_value = multiword_of(r);
  constexpr auto down = rounding_direction::down, up = rounding_direction::up;
  multiword low, high;
  for (const extended_real& x : points) {
    const auto u_low = factor_less_one(r_value, x, words, down);
    const auto u_high = factor_less_one(r_value, x, words, up);
    if (!u_low || !u_high) return std::nullopt;
    low = add(add(low, *u_low, words, down), multiply(low, *u_low, words, down), words, down);
    high = add(add(high, *u_high, words, up), multiply(high, *u_high, words, up), words, up);
  }
  const auto log_low = log1p_bound(low, words, down);
  const auto log_high = log1p_bound(high, words, up);
  if (!log_low || !log_high) return std::nullopt;
  const auto count = static_cast<std::uint32_t>(points.size());
  return std::pair{divide(*log_low, count, words, down), divide(*log_high, count, words, up)};
}

// What show(mean) is for the exact mean: by the fast estimate when both
// ends of its interval agree, else by the precise one, else by bounds from
// the product of the factors to more and more words; the middle of the
// last bounds when even those straddle a rounding boundary.
template <class Show>
auto settled(extended_real r, std::span<const extended_real> points, Show show,
             decltype(show(bound{})) minus_infinity, decltype(show(bound{})) nan) {
  lyapunov_estimate e{};
  for (const bool precise : {false, true}) {
    e = estimate(r, points, precise);
    if (e.kind == log_kind::minus_infinity) return minus_infinity;
    if (e.kind == log_kind::not_a_number) return nan;
    auto low = show(bound_of(e.mean - e.error));
    if (low == show(bound_of(e.mean + e.error))) return low;
  }
  for (const std::size_t words : {std::size_t{3}, std::size_t{6}, std::size_t{12}}) {
    const auto bounds = product_mean_bounds(r, points, words);
    if (!bounds) break;
    auto low = show(bound_of(bounds->first));
    if (low == show(bound_of(bounds->second))) return low;
  }
  return show(bound_of(e.mean));
}

}  // namespace

std::string lyapunov_text(extended_real r, std::span<const extended_real> points, int digits) {
  const int shown = digits == 0 ? 6 : digits;
  return settled(
      r, points, [shown](const bound& b) { return text_of(b, shown); }, std::string("-inf"),
      std::string("nan"));
}

double lyapunov_value(extended_real r, std::span<const extended_real> points) {
  // Compared as bits: -0.0 and 0.0 are different values.
  const std::uint64_t settled_bits = settled(
      r, points, binary64_bits, std::bit_cast<std::uint64_t>(-std::numeric_limits<double>::infinity()),
      std::bit_cast<std::uint64_t>(std::numeric_limits<double>::quiet_NaN()));
  return std::bit_cast<double>(settled_bits);
}
