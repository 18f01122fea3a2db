#include "extended_rounding.h"

#include <bit>

namespace {
constexpr std::uint64_t integer_bit = std::uint64_t{1} << 63;

// Shifts the 128-bit value high:low right by count bits, keeping any bit
// shifted out as a one in the lowest place, so that rounding still sees it.
void shift_right_jamming(std::uint64_t& high, std::uint64_t& low, std::int64_t count) {
  if (count <= 0) return;
  if (count >= 128) {
    low = (high | low) != 0 ? 1 : 0;
    high = 0;
    return;
  }
  const auto n = static_cast<unsigned>(count);
  if (n >= 64) {
    const bool lost = low != 0 || (n > 64 && (high << (128 - n)) != 0);
    low = (n == 64 ? high : high >> (n - 64)) | (lost ? 1 : 0);
    high = 0;
    return;
  }
  const bool lost = (low << (64 - n)) != 0;
  low = (high << (64 - n)) | (low >> n) | (lost ? 1 : 0);
  high >>= n;
}
}  // namespace

std::optional<extended_fields> round_to_extended(bool negative, std::int64_t exponent,
                                                 std::uint64_t significand,
                                                 std::uint64_t extra) {
  if (significand == 0 && extra == 0) return extended_fields{negative, 0, 0};
  // Normalize so that the integer bit is set.
  if (significand == 0) {
    significand = extra;
    extra = 0;
    exponent -= 64;
  }
  if (const int lead = std::countl_zero(significand); lead > 0) {
    significand = significand << lead | extra >> (64 - lead);
    extra <<= lead;
    exponent -= lead;
  }
  // Below the normal range the last place stays at 2^-16445: shift the
  // significand down to it and round there once (gradual underflow).
  const bool tiny = exponent < extended_min_normal_exponent;
  if (tiny) {
    shift_right_jamming(significand, extra, extended_min_normal_exponent - exponent);
    exponent = extended_min_normal_exponent;
  }
  const bool half = (extra & integer_bit) != 0;
  const bool sticky = (extra << 1) != 0;
  if (half && (sticky || (significand & 1) != 0)) {
    ++significand;
    if (significand == 0) {  // carried out of the top: 2^64 becomes 2^63 * 2
      significand = integer_bit;
      ++exponent;
    }
  }
  if (exponent > extended_max_exponent) return std::nullopt;
  // A subnormal that rounded up to 2^-16382 has its integer bit set and is
  // the smallest normal value.
  const bool normal = (significand & integer_bit) != 0;
  const auto biased = static_cast<std::uint16_t>(normal ? exponent + extended_exponent_bias : 0);
  return extended_fields{negative, biased, significand};
}
