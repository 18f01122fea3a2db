// The one rounding step that every exact computation of a value ends with:
// nearest, ties to even, with gradual underflow.  The extended format uses it
// for the reader and for the software arithmetic, binary64 for the display.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>

#include "extended/fields.h"

inline constexpr int extended_min_normal_exponent = 1 - extended_exponent_bias;  // -16382
inline constexpr int extended_max_exponent = extended_exponent_bias;             // 16383

// A binary format as the rounding step sees it: significand bits (integer bit
// included) and the exponent range of its normal values.
struct binary_format {
  int precision;
  int min_exponent;
  int max_exponent;
};

inline constexpr binary_format extended_format{64, extended_min_normal_exponent,
                                               extended_max_exponent};
inline constexpr binary_format binary64_format{53, -1022, 1023};

// A rounded magnitude: the significand's precision bits, right-aligned; its
// top bit is set for a normal value, whose integer bit is worth 2^exponent.
// A subnormal has exponent == min_exponent and the top bit clear.
struct rounded_magnitude {
  std::uint64_t significand;
  std::int64_t exponent;
};

// Shifts the 128-bit value high:low right by count bits, keeping any bit
// shifted out as a one in the lowest place, so that rounding still sees it.
constexpr void shift_right_jamming(std::uint64_t& high, std::uint64_t& low, std::int64_t count) {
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

// Rounds (significand + extra / 2^64) * 2^(exponent - 63) to the format,
// where significand holds the 64 leading bits with the top one set and extra
// the bits below them, its top bit worth half a unit of the last place of a
// 64-bit significand.  No value when the result is beyond the format's
// largest finite magnitude.  Inline, and without a branch on the bits of the
// value in the common case, because the software arithmetic runs through it
// on every operation.
template <binary_format format>
constexpr std::optional<rounded_magnitude> round_normalized(std::int64_t exponent,
                                                            std::uint64_t significand,
                                                            std::uint64_t extra) {
  // Down to the format's last place; below the normal range that place stays
  // at the subnormals' one (gradual underflow), and the value is rounded once.
  if (exponent < format.min_exponent) [[unlikely]] {
    shift_right_jamming(significand, extra, format.min_exponent - exponent);
    exponent = format.min_exponent;
  }
  if constexpr (format.precision < 64)
    shift_right_jamming(significand, extra, 64 - format.precision);
  // Up when the rest is above half a unit, or exactly half and the
  // significand odd (then the rest with its last bit set is above half): one
  // comparison, no branch on the value's bits.
  constexpr std::uint64_t half = std::uint64_t{1} << 63;
  const bool up = (extra | (significand & 1)) > half;
  // A carry out of the top: 2^precision becomes 2^(precision - 1) * 2.  A
  // subnormal that rounds up to the smallest normal needs nothing: its top
  // bit is now set.
  constexpr std::uint64_t largest = ~std::uint64_t{0} >> (64 - format.precision);
  if (significand == largest && up) [[unlikely]] {
    significand = std::uint64_t{1} << (format.precision - 1);
    ++exponent;
  } else {
    significand += up ? 1 : 0;
  }
  if (exponent > format.max_exponent) [[unlikely]]
    return std::nullopt;
  return rounded_magnitude{significand, exponent};
}

// round_normalized for any significand: normalizes it first.
template <binary_format format>
constexpr std::optional<rounded_magnitude> round_to_format(std::int64_t exponent,
                                                           std::uint64_t significand,
                                                           std::uint64_t extra) {
  if (significand == 0) {
    if (extra == 0) return rounded_magnitude{0, format.min_exponent};
    significand = extra;
    extra = 0;
    exponent -= 64;
  }
  // extra >> 1 >> (63 - lead) is the shift by 64 - lead that stays defined
  // when lead is 0.
  const int lead = std::countl_zero(significand);
  significand = significand << lead | extra >> 1 >> (63 - lead);
  extra <<= lead;
  exponent -= lead;
  return round_normalized<format>(exponent, significand, extra);
}

// A rounded extended magnitude with its sign, packed into the fields.
constexpr std::optional<extended_fields> pack_extended(bool negative,
                                                       std::optional<rounded_magnitude> rounded) {
  if (!rounded) return std::nullopt;
  const bool normal = (rounded->significand & extended_integer_bit) != 0;
  const auto biased =
      static_cast<std::uint16_t>(normal ? rounded->exponent + extended_exponent_bias : 0);
  return extended_fields{negative, biased, rounded->significand};
}

// round_to_format for the extended format, packed into its fields.
constexpr std::optional<extended_fields> round_to_extended(bool negative, std::int64_t exponent,
                                                           std::uint64_t significand,
                                                           std::uint64_t extra) {
  return pack_extended(negative, round_to_format<extended_format>(exponent, significand, extra));
}

// The binary64 nearest to (significand + extra / 2^64) * 2^(exponent - 63),
// ties to even, as its 64 bits; infinity beyond the largest finite value.
std::uint64_t round_to_binary64_bits(bool negative, std::int64_t exponent,
                                     std::uint64_t significand, std::uint64_t extra);
