// The fields of the 80-bit double-extended binary format, independent of the
// type that holds its values.
#pragma once

#include <cstdint>

// The fields of one extended value, as stored: integer bit included.
struct extended_fields {
  bool negative = false;
  std::uint16_t biased_exponent = 0;  // 0 for zero and subnormals, 0x7FFF for inf/NaN
  std::uint64_t significand = 0;

  friend bool operator==(const extended_fields&, const extended_fields&) = default;
};

inline constexpr int extended_exponent_bias = 16383;
inline constexpr std::uint16_t extended_max_biased_exponent = 0x7FFF;
inline constexpr std::uint64_t extended_integer_bit = std::uint64_t{1} << 63;
inline constexpr std::uint64_t extended_quiet_bit = std::uint64_t{1} << 62;
