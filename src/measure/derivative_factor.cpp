#include "measure/derivative_factor.h"

#include <bit>
#include <cstdint>
#include <utility>

namespace {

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

}  // namespace

log_kind normalize(const extended_real& x, normalized& out) {
  const extended_fields f = fields_in_memory(x);
  if (f.biased_exponent == extended_max_biased_exponent) return log_kind::not_a_number;
  if (f.significand == 0) return log_kind::minus_infinity;
  const int lead = std::countl_zero(f.significand);
  const int biased = f.biased_exponent != 0 ? f.biased_exponent : 1;
  out = {f.negative, biased - extended_exponent_bias - lead, f.significand << lead};
  return log_kind::finite;
}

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
