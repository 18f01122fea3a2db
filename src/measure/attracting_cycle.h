// The attracting cycle an orbit approaches: a candidate period taken from
// the orbit's points, the cycle refined by Newton's method on the p-th
// iterate of the map in the extended format, and the least divisor of p
// whose cycle the refined point is on.  Near a period doubling the orbit
// closes in on its cycle so slowly that no tolerance on the points tells
// its period from twice it; the refined cycle does.
#pragma once

#include <cstddef>
#include <span>

#include "extended/real.h"

struct attracting_cycle {
  // The least period of the cycle, 0 when no attracting cycle was found.
  int period;
  // A point of the refined cycle (unspecified when period is 0).
  extended_real point;
  // The product of r (1 - 2 x) over the refined cycle, at most 1 in
  // magnitude; NaN when period is 0.
  extended_real multiplier;
};

// The attracting (or neutral) cycle of r whose period divides candidate,
// refined from a point near it: its least period and multiplier, or period
// 0 when Newton's method finds none from there.  Deterministic, the same
// bits on every platform; it takes about ten times candidate steps.
attracting_cycle refine_cycle(extended_real r, extended_real near, int candidate);

// The attracting cycle the M points of an orbit of r approach: the
// candidate period from the points (as attractor_period finds it, or, when
// the orbit is still far from its cycle, in turn the first few p whose last
// p points each lie near the one p before), refined by refine_cycle from
// the last point.
attracting_cycle approached_cycle(extended_real r, std::span<const extended_real> points);

// The points at the end of an orbit that approached_cycle looks at beyond
// the candidate period.
inline constexpr std::size_t approach_tail_points = 2048;

// The same cycle from the candidate period attractor_period found (0 for
// none) and the orbit's last min(M, approach_tail_points) points.
attracting_cycle cycle_from_candidate(extended_real r, int candidate,
                                      std::span<const extended_real> tail);
