// Helpers shared by the tests: extended values from their fields, and
// readable bit patterns in failure messages.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>

#include "extended_real.h"
#include "extended_rounding.h"

inline std::string describe(extended_real x) {
  const extended_fields f = fields_of(x);
  char text[64];
  std::snprintf(text, sizeof text, "%c0x%04X:%016llX", f.negative ? '-' : '+',
                static_cast<unsigned>(f.biased_exponent),
                static_cast<unsigned long long>(f.significand));
  return text;
}

inline extended_real extended_infinity(bool negative) {
  return make_extended({negative, extended_max_biased_exponent, extended_integer_bit});
}

// The extended value nearest to a long double, so that the tests can write
// their cases as long double literals: on x86 its bits, elsewhere (binary128
// or binary64) its exact value rounded once by the program's rounding step.
inline extended_real extended_of(long double v) {
#if defined(LOGISTIC_MAP_X87_EXTENDED)
  return make_extended(x87_fields_of(v));
#else
  const bool negative = std::signbit(v);
  if (std::isinf(v)) return extended_infinity(negative);
  if (v == 0) return make_extended({negative, 0, 0});
  int exponent = 0;
  const long double scaled = std::ldexp(std::frexp(std::fabs(v), &exponent), 64);  // [2^63, 2^64)
  const auto significand = static_cast<std::uint64_t>(scaled);
  // The bits below the 64 leading ones: at most 49 of them in binary128.
  const auto extra =
      static_cast<std::uint64_t>(std::ldexp(scaled - static_cast<long double>(significand), 64));
  const auto rounded = round_to_extended(negative, exponent - 1, significand, extra);
  return rounded ? make_extended(*rounded) : extended_infinity(negative);
#endif
}

// The same value through a volatile copy of its bytes, so that no compiler
// folds the arithmetic that starts from it.
inline extended_real hidden_from_the_optimizer(extended_real x) {
  unsigned char bytes[sizeof x];
  std::memcpy(bytes, &x, sizeof x);
  volatile unsigned char copy[sizeof x];
  for (std::size_t i = 0; i < sizeof x; ++i) copy[i] = bytes[i];
  for (std::size_t i = 0; i < sizeof x; ++i) bytes[i] = copy[i];
  std::memcpy(&x, bytes, sizeof x);
  return x;
}

inline bool is_finite(extended_real x) {
  return fields_of(x).biased_exponent != extended_max_biased_exponent;
}

inline bool is_nan(extended_real x) {
  const extended_fields f = fields_of(x);
  return f.biased_exponent == extended_max_biased_exponent && (f.significand << 1) != 0;
}

// Compares all 80 bits and shows them when they differ.
#define EXPECT_IDENTICAL(expected, actual)                                           \
  EXPECT_TRUE(identical((expected), (actual)))                                       \
      << "expected " << describe(expected) << ", got " << describe(actual)
