// Helpers shared by the tests: extended values from their fields, and
// readable bit patterns in failure messages.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>

#include "extended_real.h"

inline std::string describe(extended_real x) {
  const extended_fields f = fields_of(x);
  char text[64];
  std::snprintf(text, sizeof text, "%c0x%04X:%016llX", f.negative ? '-' : '+',
                static_cast<unsigned>(f.biased_exponent),
                static_cast<unsigned long long>(f.significand));
  return text;
}

// The extended value of a long double that the format holds exactly (the
// tests' exact cases are long double literals): on x86 its bits, elsewhere
// its sign, exponent and 64 leading significand bits.
inline extended_real extended_of(long double v) {
#if defined(LOGISTIC_MAP_X87_EXTENDED)
  return make_extended(x87_fields_of(v));
#else
  const bool negative = std::signbit(v);
  if (std::isinf(v)) return make_extended({negative, extended_max_biased_exponent, extended_integer_bit});
  if (v == 0) return make_extended({negative, 0, 0});
  int exponent = 0;
  const long double fraction = std::frexp(std::fabs(v), &exponent);  // in [0.5, 1)
  auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
  int biased = exponent - 1 + extended_exponent_bias;
  if (biased <= 0) {
    significand >>= 1 - biased;
    biased = 0;
  }
  return make_extended({negative, static_cast<std::uint16_t>(biased), significand});
#endif
}

inline bool is_finite(extended_real x) {
  return fields_of(x).biased_exponent != extended_max_biased_exponent;
}

inline extended_real extended_infinity(bool negative) {
  return make_extended({negative, extended_max_biased_exponent, extended_integer_bit});
}

// Compares all 80 bits and shows them when they differ.
#define EXPECT_IDENTICAL(expected, actual)                                           \
  EXPECT_TRUE(identical((expected), (actual)))                                       \
      << "expected " << describe(expected) << ", got " << describe(actual)
