#include "extended/soft_extended.h"

#include <bit>

namespace {
soft_extended quieted(soft_extended x) {
  return soft_extended::from_parts(x.negative(), x.exponent(),
                                   x.significand() | extended_quiet_bit);
}

// An operation's result when a or b is a NaN, as the x87 chooses it: the NaN
// operand, or of two the one with the larger significand, negative only if
// both are when the significands are equal; quieted in every case.
soft_extended propagate_nan(soft_extended a, soft_extended b) {
  if (!b.is_nan()) return quieted(a);
  if (!a.is_nan() || b.significand() > a.significand()) return quieted(b);
  if (a.significand() > b.significand()) return quieted(a);
  extended_fields equal = a.fields();
  equal.negative = a.negative() && b.negative();
  return quieted(soft_extended::from_fields(equal));
}
}  // namespace

soft_extended multiply_special(soft_extended a, soft_extended b) {
  const bool negative = a.negative() != b.negative();
  if (a.is_nan() || b.is_nan()) return propagate_nan(a, b);
  if (a.is_infinity() || b.is_infinity()) {
    return a.is_zero() || b.is_zero() ? default_nan() : infinity(negative);
  }
  return zero(negative);
}

soft_extended subtract_special(soft_extended a, soft_extended b) {
  if (a.is_nan() || b.is_nan()) return propagate_nan(a, b);
  if (a.is_infinity()) return b.is_infinity() && a.negative() == b.negative() ? default_nan() : a;
  if (b.is_infinity()) return -b;
  // -0 - +0 is -0; any other difference of two zeros is +0.
  if (b.is_zero()) return a.is_zero() ? zero(a.negative() && !b.negative()) : a;
  return -b;
}

double narrow_to_binary64(soft_extended x) {
  const std::uint64_t sign = x.negative() ? std::uint64_t{1} << 63 : 0;
  constexpr std::uint64_t all_ones_exponent = std::uint64_t{0x7FF} << 52;
  if (x.is_nan()) {
    // The payload's top bits below the integer bit, made quiet.
    const std::uint64_t payload = (x.significand() << 1) >> 12;
    return std::bit_cast<double>(sign | all_ones_exponent | payload | std::uint64_t{1} << 51);
  }
  if (x.is_infinity()) return std::bit_cast<double>(sign | all_ones_exponent);
  if (x.is_zero()) return std::bit_cast<double>(sign);
  return std::bit_cast<double>(
      round_to_binary64_bits(x.negative(), x.exponent(), x.significand(), 0));
}
