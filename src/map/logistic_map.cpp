#include "map/logistic_map.h"

#include <algorithm>

#include "map/loop.h"

extended_real iterate_logistic_map(extended_real r, extended_real x0, std::int64_t n) {
  return iterate_map(r, x0, n);
}

std::optional<extended_real> iterate_logistic_map_unless_stopped(extended_real r, extended_real x0,
                                                                 std::int64_t n,
                                                                 const std::atomic<bool>& stopped,
                                                                 std::int64_t stretch) {
  extended_real x = x0;
  for (std::int64_t left = n; left > 0; left -= stretch) {
    if (stopped) return std::nullopt;
    x = iterate_map(r, x, std::min(left, stretch));
  }
  return x;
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
