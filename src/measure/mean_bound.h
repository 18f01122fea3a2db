// A bound of the exponent's mean, as its two writers take it: the text to
// D significant digits and the nearest binary64.
#pragma once

#include <cstdint>
#include <string>

#include "measure/multiword.h"
#include "measure/wide_fixed.h"

// A bound of the mean as the writers take it: (high 2^64 + low) 2^exponent,
// high's top bit set, low's last bit set when any bit below them is.
struct bound {
  bool negative;
  bool zero;
  std::uint64_t high;
  std::uint64_t low;
  std::int64_t exponent;
};

bound bound_of(const wide_fixed& value);
bound bound_of(const multiword& value);

// The bits of the binary64 nearest the bound; a zero keeps its sign.
std::uint64_t binary64_bits(const bound& b);

// The bound to `digits` significant digits, correctly rounded, in %g's style.
std::string text_of(const bound& b, int digits);
