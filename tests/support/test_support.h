// Helpers shared by the tests: extended values from their fields or from
// decimal text, and readable bit patterns in failure messages.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

#include "extended/real.h"
#include "text/char_source.h"
#include "text/number_reader.h"

// The fields as sign, biased exponent and significand: +0x3FFF:8000000000000000.
inline std::string describe(extended_fields f) {
  char text[64];
  std::snprintf(text, sizeof text, "%c0x%04X:%016llX", f.negative ? '-' : '+',
                static_cast<unsigned>(f.biased_exponent),
                static_cast<unsigned long long>(f.significand));
  return text;
}

inline std::string describe(extended_real x) { return describe(fields_of(x)); }

inline extended_real extended_infinity(bool negative) {
  return make_extended({negative, extended_max_biased_exponent, extended_integer_bit});
}

// The extended value that decimal text reads as, by the program's own
// correctly rounded reader.  Tests write their decimal cases as text: a long
// double literal is rounded to binary64 or binary128 on many targets before
// any test code sees it.  Text the reader does not take whole is a broken
// test case, so it stops the run.
inline extended_real extended_from_text(std::string_view text) {
  string_source in(text);
  const real_read got = read_real(in);
  if (got.failure != read_failure::none || !in.rest().empty()) {
    std::fprintf(stderr, "not a whole number: \"%.*s\"\n", static_cast<int>(text.size()),
                 text.data());
    std::abort();
  }
  return got.value;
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
#define EXPECT_IDENTICAL(expected, actual)     \
  EXPECT_TRUE(identical((expected), (actual))) \
      << "expected " << describe(expected) << ", got " << describe(actual)
