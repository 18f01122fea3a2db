// The iteration itself, for any type that provides the extended format's
// arithmetic: the processor's long double or a software implementation.
#pragma once

#include <cstdint>

template <class Real>
Real iterate_map(Real r, Real x0, std::int32_t n) {
  const Real one(1);
  Real x = x0;
  // The grouping (r * x) * (1 - x) is part of the result: in a chaotic orbit
  // any other order, or a fused multiply-add, changes every printed digit.
  for (; n > 0; --n) {
    const Real p = r * x;
    const Real q = one - x;
    x = p * q;
  }
  return x;
}
