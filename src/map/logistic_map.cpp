#include "map/logistic_map.h"

#include "map/loop.h"

extended_real iterate_logistic_map(extended_real r, extended_real x0, std::int64_t n) {
  return iterate_map(r, x0, n);
}

extended_real fill_logistic_orbit(extended_real r, extended_real x,
                                  std::span<extended_real> orbit) {
  // The loop's own step, so each value is the one iterate_logistic_map gives.
  const auto step = make_logistic_step(r);
  for (extended_real& value : orbit) {
    value = x;
    x = step(x);
  }
  return x;
}
