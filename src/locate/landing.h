// Where the chaotic bands that a cycle's cascade leaves behind end: the r at
// which the orbit of 1/2 lands on an unstable cycle, q the cycle's point
// nearest 1/2.  After a doubling of period Q the bands merge there in pairs
// (f^(3Q)(1/2) = q, the cycle of period Q, multiplier below -1); after a
// fold of period Q they meet the twin cycle born with it, the interior
// crisis (f^(2Q)(1/2) = q, the twin, multiplier above 1).  One period of Q
// steps earlier the orbit is at the mirror point 1 - q, which f^Q maps to q
// as it maps q, and that is the condition solved: Q steps fewer.
#pragma once

#include <cstdint>
#include <optional>

#include "locate/enclosure.h"

struct landing {
  std::int64_t steps = 0;    // n: f^n(1/2) = 1 - q
  std::int64_t period = 1;   // Q
  int multiplier_side = -1;  // +1: the cycle's multiplier is above 1, -1: below -1
};

// After a doubling of period Q, and after a fold of period Q.
inline landing merging_of(std::int64_t period) { return {2 * period, period, -1}; }
inline landing crisis_of(std::int64_t period) { return {period, period, +1}; }

// Newton's method in r from `guess`, then enclosed where f^n(1/2) - (1 - q(r)) has
// a certain sign, with q proven at each end of the bracket; none if either
// fails.
std::optional<enclosure> landing_point(landing where, extended_real guess);
