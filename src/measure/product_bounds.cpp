#include "measure/product_bounds.h"

#include <bit>
#include <cstdint>

#include "measure/fixed_log.h"
#include "measure/mean_bound.h"
#include "measure/wide_fixed.h"

namespace {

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
  const multiword error = power_of_two(d.top() - 64 * static_cast<std::int64_t>(inner) + slack,
                                       to == rounding_direction::down);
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
std::optional<multiword> log1p_bound(const multiword& d, std::size_t words, rounding_direction to) {
  if (d.is_zero()) return d;
  if (d.top() <= -8) return log1p_series(d, words, to);
  const multiword p = add(d, power_of_two(0), words, to);
  if (p.is_zero() || p.negative || p.top() > 1 << 30 || p.top() < -(1 << 30)) return std::nullopt;
  const bound b = bound_of(p);
  // ln of the leading 128 bits, within 2^-123; they are within a unit of
  // them below p, a relative 2^-127.
  const wide_fixed log = precise_log({b.high, b.low, static_cast<std::int32_t>(b.exponent + 127)});
  const wide_fixed error = wide_fixed::from_bits(0, 1, 121);
  return add(multiword_of_fixed(to == rounding_direction::down ? log - error : log + error),
             multiword{}, words, to);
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

}  // namespace

std::optional<std::pair<multiword, multiword>> product_mean_bounds(extended_real r,
                                                                   const orbit_points& points,
                                                                   std::size_t words) {
  const multiword r_value = multiword_of(r);
  constexpr auto down = rounding_direction::down, up = rounding_direction::up;
  multiword low, high;
  bool factor_zero = false;
  points.for_each([&](const extended_real& x) {
    const auto u_low = factor_less_one(r_value, x, words, down);
    const auto u_high = factor_less_one(r_value, x, words, up);
    factor_zero = !u_low || !u_high;
    if (factor_zero) return false;
    low = add(add(low, *u_low, words, down), multiply(low, *u_low, words, down), words, down);
    high = add(add(high, *u_high, words, up), multiply(high, *u_high, words, up), words, up);
    return true;
  });
  if (factor_zero) return std::nullopt;
  const auto log_low = log1p_bound(low, words, down);
  const auto log_high = log1p_bound(high, words, up);
  if (!log_low || !log_high) return std::nullopt;
  const auto count = static_cast<std::uint32_t>(points.size());
  return std::pair{divide(*log_low, count, words, down), divide(*log_high, count, words, up)};
}
