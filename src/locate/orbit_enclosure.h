// The orbit of a ball of x under the map for a ball of r, n steps: where
// f^n(x) lies and where its derivative in x lies, for every x and r of the
// balls.  Each step keeps the exact expansion of the map about the ball's
// centre, f(a + h) = f(a) + r (1 - 2a) h - r h^2, so that the radius grows
// with the orbit's own derivative, not with the width of the arithmetic.
#pragma once

#include <cstdint>

#include "locate/ball.h"

struct orbit_enclosure {
  ball value;  // f^n(x)
  ball slope;  // (f^n)'(x), the cycle's multiplier when x is on one
};

orbit_enclosure enclose_orbit(ball r, ball x, std::int64_t steps);

// The derivatives of f^n at one point, computed as floating-point guesses
// for Newton's method; no bound comes with them.
struct orbit_jet {
  extended_real value;      // f^n(x)
  extended_real slope;      // d/dx f^n
  extended_real r_slope;    // d/dr f^n
  extended_real curvature;  // d2/dx2 f^n
  extended_real cross;      // d2/dx dr f^n
};

orbit_jet orbit_jet_at(extended_real r, extended_real x, std::int64_t steps);
