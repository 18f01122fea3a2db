// The points of one r: x(N) by the program's own iteration, period skip and
// all, then each next point one step of the same loop on.  Every value is
// bit for bit the x(n) of a separate run: a step depends only on the value
// before it, and the period skip is exact.
#pragma once

#include <cstdint>
#include <span>

#include "extended/real.h"
#include "map/logistic_map.h"

class sweep_orbit {
 public:
  sweep_orbit(extended_real r, extended_real x0, std::int64_t first_n)
      : r_(r), next_(iterate_logistic_map(r, x0, first_n)) {}
  // The next values.size() points, following those of the previous call.
  void fill(std::span<extended_real> values) { next_ = fill_logistic_orbit(r_, next_, values); }
  [[nodiscard]] extended_real r() const { return r_; }

 private:
  extended_real r_;
  extended_real next_;
};
