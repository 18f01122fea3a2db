#include "sweep/measure.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

#include "sweep/lyapunov.h"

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
bool within_tolerance(extended_real a, extended_real b) {
  const extended_fields fa = fields_of(a);
  const extended_fields fb = fields_of(b);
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

int attractor_period(std::span<const extended_real> points) {
  const std::size_t count = points.size();
  // A binary64 screen first, with twice the tolerance: it rejects only pairs
  // far outside the exact test, whatever the platform's double rounding.
  std::vector<double> narrowed(count);
  std::transform(points.begin(), points.end(), narrowed.begin(),
                 [](extended_real x) { return narrow_to_binary64(x); });
  const auto surely_apart = [&narrowed](std::size_t i, std::size_t j) {
    const double a = narrowed[i], b = narrowed[j];
    const double scale = std::max({1.0, std::fabs(a), std::fabs(b)});
    return !(std::fabs(a - b) <= 0x1p-39 * scale) && std::isfinite(a) && std::isfinite(b);
  };
  for (std::size_t p = 1; p <= count / 2; ++p) {
    std::size_t k = 0;
    for (; k + p < count; ++k) {
      if (surely_apart(k, k + p) || !within_tolerance(points[k], points[k + p])) break;
    }
    if (k + p == count) return static_cast<int>(p);
  }
  return 0;
}

int cycle_length(std::span<const extended_real> points) {
  for (std::size_t p = 1; p < points.size(); ++p) {
    if (identical(points[p], points[0])) return static_cast<int>(p);
  }
  return 0;
}

orbit_measures measure_orbit(extended_real r, std::span<const extended_real> points) {
  return {attractor_period(points), cycle_length(points), lyapunov_value(r, points)};
}

char* write_lyapunov_text(char* first, char* last, double lyapunov) {
  return std::to_chars(first, last, lyapunov, std::chars_format::general, 6).ptr;
}
