#include "measure/lyapunov.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <utility>

#include "extended/rounding.h"
#include "map/result_line.h"
#include "measure/fixed_log.h"
#include "measure/significant_text.h"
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

double binary64_of(const wide_fixed& value) {
  if (value.is_zero()) return 0.0;
  const wide_fixed::leading_bits bits = value.leading();
  return std::bit_cast<double>(round_to_binary64_bits(value.negative(), bits.exponent, bits.high,
                                                      bits.low | (bits.sticky ? 1 : 0)));
}

std::string text_of(const wide_fixed& value, int digits) {
  if (digits == 0) {
    std::array<char, 32> chars{};
    char* const end = write_binary64_text(chars.data(), chars.data() + chars.size(),
                                          binary64_of(value));
    return std::string(chars.data(), end);
  }
  if (value.is_zero()) return "0";
  const wide_fixed::leading_bits bits = value.leading();
  return significant_text(value.negative(), bits.high, bits.low | (bits.sticky ? 1 : 0),
                          bits.exponent - 127, digits);
}

// What show(mean) is for the exact mean, by the fast estimate when both
// ends of its interval agree, else by the precise one.
template <class Show>
auto settled(extended_real r, std::span<const extended_real> points, Show show,
             decltype(show(wide_fixed{})) minus_infinity, decltype(show(wide_fixed{})) nan) {
  lyapunov_estimate e{};
  for (const bool precise : {false, true}) {
    e = estimate(r, points, precise);
    if (e.kind == log_kind::minus_infinity) return minus_infinity;
    if (e.kind == log_kind::not_a_number) return nan;
    auto low = show(e.mean - e.error);
    if (low == show(e.mean + e.error)) return low;
  }
  return show(e.mean);
}

}  // namespace

std::string lyapunov_text(extended_real r, std::span<const extended_real> points, int digits) {
  return settled(
      r, points, [digits](const wide_fixed& v) { return text_of(v, digits); }, std::string("-inf"),
      std::string("nan"));
}

double lyapunov_value(extended_real r, std::span<const extended_real> points) {
  // Compared as bits: -0.0 and 0.0 are different texts.
  const auto bits = [](const wide_fixed& v) {
    return std::bit_cast<std::uint64_t>(binary64_of(v));
  };
  const std::uint64_t settled_bits = settled(
      r, points, bits, std::bit_cast<std::uint64_t>(-std::numeric_limits<double>::infinity()),
      std::bit_cast<std::uint64_t>(std::numeric_limits<double>::quiet_NaN()));
  return std::bit_cast<double>(settled_bits);
}
