// Helpers shared by the tests: extended values from their fields, and
// readable bit patterns in failure messages.
#pragma once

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

// Compares all 80 bits and shows them when they differ.
#define EXPECT_IDENTICAL(expected, actual)                                           \
  EXPECT_TRUE(identical((expected), (actual)))                                       \
      << "expected " << describe(expected) << ", got " << describe(actual)
