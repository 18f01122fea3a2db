// A binary value written to D significant decimal digits, correctly
// rounded (ties to even) from its exact value, in printf's %g style: what
// glibc's printf("%.DLg") writes for an x87 long double.  Exact big-integer
// arithmetic, so every platform writes the same text.
#pragma once

#include <cstdint>
#include <string>

#include "extended/real.h"

inline constexpr int most_significant_digits = 21;

// (high 2^64 + low) 2^exponent, with its sign; 1 <= digits <= 21.
std::string significant_text(bool negative, std::uint64_t high, std::uint64_t low,
                             std::int32_t exponent, int digits);

// x itself: "inf", "-inf", "nan" and "-nan" for the values that are no number.
std::string significant_text(extended_real x, int digits);
