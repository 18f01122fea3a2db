// What an orbit says about its r: the period of the attractor it has
// settled on, the length of its floating-point cycle and its Lyapunov
// exponent, each the same on every platform.
#pragma once

#include <span>

#include "extended/real.h"

struct orbit_measures {
  // The least p, 1 <= p <= M/2, with |x(k + p) - x(k)| <= 2^-40 max(1,
  // |x(k)|, |x(k + p)|) for every k from 0 to M - p - 1; 0 when there is none.
  int period;
  // The least p, 1 <= p < M, with x(p) identical to x(0) in all 80 bits; 0
  // when there is none.
  int cycle;
  // The mean of ln |r (1 - 2 x(k))| over the points, narrowed to binary64:
  // -inf when r is 0 or a point is exactly 1/2, NaN when r or a point is not
  // finite or there are no points.  Its six %g digits are those of the exact
  // mean of the exact logarithms except within 10^-12 of a rounding boundary.
  double lyapunov;
};

// The period and the cycle alone, as measure_orbit gives them.
int attractor_period(std::span<const extended_real> points);
int cycle_length(std::span<const extended_real> points);

// The measures of the M points of the orbit of r: points[k] = x(N + k),
// fewer than 2^32 of them.
orbit_measures measure_orbit(extended_real r, std::span<const extended_real> points);

