// The one rounding step that every exact computation of an extended value
// ends with: nearest, ties to even, with gradual underflow.
#pragma once

#include <cstdint>
#include <optional>

#include "extended_real.h"

inline constexpr int extended_min_normal_exponent = 1 - extended_exponent_bias;  // -16382
inline constexpr int extended_max_exponent = extended_exponent_bias;            // 16383

// Rounds (significand + extra / 2^64) * 2^(exponent - 63) to the extended
// format: significand holds the 64 leading bits (it need not be normalized)
// and extra the bits below them, its top bit worth half a unit of the last
// place.  No value when the result is beyond the largest finite magnitude.
std::optional<extended_fields> round_to_extended(bool negative, std::int64_t exponent,
                                                 std::uint64_t significand,
                                                 std::uint64_t extra);
