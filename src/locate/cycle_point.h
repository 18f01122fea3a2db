// A point of a cycle of period Q at one r, proven: a ball of x that holds
// exactly one fixed point of f^Q, with the slope of f^Q over the ball, the
// cycle's multiplier to within the ball's spread.
#pragma once

#include <cstdint>
#include <optional>

#include "locate/ball.h"

struct proven_cycle_point {
  ball point;                  // holds the cycle's point, and no other fixed point of f^Q
  ball slope;                  // (f^Q)' over the ball
  extended_real estimate{};    // the point to about twice the format's precision:
  extended_real correction{};  // estimate + correction
};

// Newton's method in x from `guess`, then one certified orbit at the point
// and one over a ball about it: by the mean value theorem f^Q(x) - x has
// opposite signs at the ball's ends once its slope minus 1 keeps its sign.
// None where that cannot be made certain.
std::optional<proven_cycle_point> prove_cycle_point(extended_real r, extended_real guess,
                                                    std::int64_t period);
