/*
 * Picks and quiets the NaN that an operation passes on, and rounds extended values to binary64.
 */
#include "soft_extended.h"

#include <bit>

namespace {
soft_extended quieted(soft_extended x) {
  extended_fields f = x.fields();
  f.significand |= extended_quiet_bit;
  return soft_extended::from_fields(f);
}
}  // namespace

// At least one operand must be NaN; with neither, a comes back with its quiet bit set.
soft_extended propagate_nan(soft_extended a, soft_extended b) {
  if (!b.is_nan()) return quieted(a);
  // Significands are compared before quieting, so a quiet NaN outranks a signaling one.
  if (!a.is_nan() || b.significand() > a.significand()) return quieted(b);
  if (a.significand() > b.significand()) return quieted(a);
  extended_fields equal = a.fields();  // equal significands: negative only if both are
  equal.negative = a.negative() && b.negative();
  return quieted(soft_extended::from_fields(equal));
}

double narrow_to_binary64(soft_extended x) {
  const std::uint64_t sign = x.negative() ? std::uint64_t{1} << 63 : 0;
  constexpr std::uint64_t all_ones_exponent = std::uint64_t{0x7FF} << 52;
  if (x.is_nan()) {
    // The payload's top bits below the integer bit, made quiet.
    const std::uint64_t payload = (x.significand() << 1) >> 12;
    // The quiet bit also keeps a NaN whose shifted payload is zero from becoming infinity.
    return std::bit_cast<double>(sign | all_ones_exponent | payload | std::uint64_t{1} << 51);
  }
  if (x.is_infinity()) return std::bit_cast<double>(sign | all_ones_exponent);
  return std::bit_cast<double>(
      round_to_binary64_bits(x.negative(), x.exponent(), x.significand(), 0));
}
