#include "logistic_map.h"

extended_real iterate_logistic_map(extended_real r, extended_real x0, std::int32_t n) {
  const extended_real one = 1;
  extended_real x = x0;
  // The grouping (r * x) * (1 - x) is part of the result: in a chaotic orbit
  // any other order, or a fused multiply-add, changes every printed digit.
  for (; n > 0; --n) {
    const extended_real p = r * x;
    const extended_real q = one - x;
    x = p * q;
  }
  return x;
}
