// Each point's factor |1 - 2 x| of the exponent as the logarithm's argument,
// to 128 bits: the factor of a point near 0 or 1 keeps the bits of its
// distance from 1 that the extended format would round away.
#pragma once

#include <cstdint>

#include "extended/real.h"
#include "measure/fixed_log.h"

// In order of precedence: a NaN among the logarithms makes the mean NaN
// even where another is -inf.
enum class log_kind { finite, minus_infinity, not_a_number };

inline log_kind worse(log_kind a, log_kind b) { return a > b ? a : b; }

// A finite non-zero value as s 2^(exponent - 63), s's top bit set.
struct normalized {
  bool negative;
  std::int32_t exponent;
  std::uint64_t significand;
};

// minus_infinity for zero (out left as it was); not_a_number for infinities
// and NaNs.
log_kind normalize(const extended_real& x, normalized& out);

// |1 - 2 x|: minus_infinity for x = 1/2, not_a_number for a point that is
// no finite number.
log_kind derivative_factor(const extended_real& x, log_argument& out);
