/*
 * Builds the bits of a binary64 from sign, exponent and significand, leaving all rounding to the
 * shared template and only packing its result.
 */
#include "extended/rounding.h"

std::uint64_t round_to_binary64_bits(bool negative, std::int64_t exponent,
                                     std::uint64_t significand, std::uint64_t extra) {
  constexpr int fraction_bits = 52;
  constexpr std::uint64_t fraction_mask = (std::uint64_t{1} << fraction_bits) - 1;
  constexpr std::uint64_t infinity = std::uint64_t{0x7FF} << fraction_bits;
  const std::uint64_t sign = negative ? std::uint64_t{1} << 63 : 0;
  const auto rounded = round_to_format<binary64_format>(exponent, significand, extra);
  if (!rounded) return sign | infinity;
  // A subnormal rounded up to 2^52 counts as normal here, with exponent -1022 and so biased
  // exponent 1.
  const bool normal = (rounded->significand >> fraction_bits) != 0;
  if (!normal) return sign | rounded->significand;  // subnormal or zero: biased exponent 0
  const auto biased = static_cast<std::uint64_t>(rounded->exponent + binary64_format.max_exponent);
  // The mask drops the integer bit, which binary64 leaves implicit; kept, it would be ORed into
  // the exponent's lowest bit.
  return sign | biased << fraction_bits | (rounded->significand & fraction_mask);
}
