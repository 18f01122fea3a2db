#include "measure/measure.h"

#include <bit>
#include <cstdint>
#include <utility>

#include "measure/attracting_cycle.h"
#include "measure/lyapunov.h"
#include "text/significant_text.h"

namespace {

// A finite value as s 2^(exponent - 63) with s's top bit set, or zero.
struct magnitude {
  std::int32_t exponent;
  std::uint64_t significand;  // 0 for zero
};

magnitude magnitude_of(const extended_fields& f) {
  if (f.significand == 0) return {0, 0};
  const int lead = std::countl_zero(f.significand);
  const int biased = f.biased_exponent != 0 ? f.biased_exponent : 1;
  return {biased - extended_exponent_bias - lead, f.significand << lead};
}

bool below(const magnitude& a, const magnitude& b) {
  if (a.significand == 0 || b.significand == 0) return a.significand < b.significand;
  return a.exponent != b.exponent ? a.exponent < b.exponent : a.significand < b.significand;
}

// |a - b| <= 2^-40 max(1, |a|, |b|), decided exactly: the difference in a
// 128-bit window from the larger magnitude's top bit at place 126, where the
// bound is a whole number of the window's units, and bits of the smaller one
// that fall below the window count as "a little more" (sticky).
bool within_tolerance(const extended_real& a, const extended_real& b) {
  const extended_fields fa = fields_in_memory(a);
  const extended_fields fb = fields_in_memory(b);
  if (fa.biased_exponent == extended_max_biased_exponent ||
      fb.biased_exponent == extended_max_biased_exponent) {
    return false;
  }
  magnitude big = magnitude_of(fa);
  magnitude small = magnitude_of(fb);
  if (below(big, small)) std::swap(big, small);
  if (big.significand == 0) return true;
  // Both below 2^-41: the difference is below 2^-40.
  if (big.exponent <= -42) return true;
  const bool add = fa.negative != fb.negative;
  const std::int64_t d = small.significand == 0 ? 128 : std::int64_t{big.exponent} - small.exponent;
  // The window: value = (high 2^64 + low) 2^(big.exponent - 126).
  const std::uint64_t big_high = big.significand >> 1;
  const std::uint64_t big_low = big.significand << 63;
  std::uint64_t small_high = 0, small_low = 0;
  bool sticky = false;
  if (d == 0) {
    small_high = small.significand >> 1;
    small_low = small.significand << 63;
  } else if (d < 63) {
    small_high = small.significand >> (d + 1);
    small_low = small.significand << (63 - d);
  } else if (d == 63) {
    small_low = small.significand;
  } else if (d < 127) {
    small_low = small.significand >> (d - 63);
    sticky = (small.significand << (127 - d)) != 0;
  } else {
    sticky = small.significand != 0;
  }
  std::uint64_t high, low;
  if (add) {
    low = big_low + small_low;
    high = big_high + small_high + (low < big_low ? 1 : 0);
  } else {
    low = big_low - small_low;
    high = big_high - small_high - (big_low < small_low ? 1 : 0);
  }
  // The bound in the window's units: 2^-40 |big| or 2^-40.
  std::uint64_t bound_high, bound_low;
  if (big.exponent >= 0) {
    bound_high = big.significand >> 41;
    bound_low = big.significand << 23;
  } else {
    const std::int64_t place = 86 - std::int64_t{big.exponent};  // 87 to 127
    bound_high = place >= 64 ? std::uint64_t{1} << (place - 64) : 0;
    bound_low = place < 64 ? std::uint64_t{1} << place : 0;
  }
  if (high != bound_high) return high < bound_high;
  if (low != bound_low) return low < bound_low;
  // Equal in the window: the dropped bits make a sum a little larger and a
  // difference a little smaller.
  return !(add && sticky);
}

}  // namespace

period_screen::period_screen(const extended_real& first) {
  const extended_fields f = fields_in_memory(first);
  finite_ = f.biased_exponent != extended_max_biased_exponent;
  if (!finite_) return;
  // Bounds four times the tolerance away from x(0) (2^-38 max(1, |x(0)|),
  // a power of two times a value, exact; rounding x(0) -+ it moves the
  // bounds by far less): a p whose x(p) has a key outside theirs is no
  // period, and most candidates are turned away by the key alone.
  const extended_real scale = make_extended(
      {false, static_cast<std::uint16_t>(extended_exponent_bias - 38), extended_integer_bit});
  const extended_real magnitude = make_extended({false, f.biased_exponent, f.significand});
  const extended_real margin =
      f.biased_exponent >= extended_exponent_bias ? magnitude * scale : scale;
  // The keys are ordered as the values, so the low bound's is at most the
  // high one's.
  const std::int64_t low = order_key(fields_of(first - margin));
  const std::int64_t high = order_key(fields_of(first - -margin));
  low_ = static_cast<std::uint64_t>(low);
  width_ = static_cast<std::uint64_t>(high) - low_;
}

bool settled_pair(const extended_real& a, const extended_real& b) {
  return identical_in_memory(a, b) || within_tolerance(a, b);
}

int attractor_period(std::span<const extended_real> points) {
  const std::size_t count = points.size();
  if (count < 2) return 0;
  const period_screen screen(points[0]);
  for (std::size_t p = 1; p <= count / 2; ++p) {
    if (!screen.may_return(points[p])) continue;
    std::size_t k = 0;
    while (k + p < count && settled_pair(points[k], points[k + p])) ++k;
    if (k + p == count) return static_cast<int>(p);
  }
  return 0;
}

int cycle_length(std::span<const extended_real> points) {
  for (std::size_t p = 1; p < points.size(); ++p) {
    if (identical_in_memory(points[p], points[0])) return static_cast<int>(p);
  }
  return 0;
}

std::span<const extended_real> lyapunov_points(std::span<const extended_real> points, int period) {
  if (period <= 0) return points;
  const auto p = static_cast<std::size_t>(period);
  return points.first(points.size() / p * p);
}

orbit_measures measure_orbit(extended_real r, std::span<const extended_real> points) {
  const attracting_cycle cycle = approached_cycle(r, points);
  return {cycle.period, cycle_length(points), cycle.multiplier, r,
          orbit_points(lyapunov_points(points, cycle.period))};
}

double orbit_measures::lyapunov() const {
  return lyapunov_value(r, exponent_points, fast_exponent);
}

std::string orbit_measures::lyapunov_text(int digits) const {
  return ::lyapunov_text(r, exponent_points, digits, fast_exponent);
}

std::string orbit_measures::multiplier_text(int digits) const {
  return significant_text(multiplier, digits == 0 ? 6 : digits);
}
