// The orbit of a ball of x under the map for a ball of r, n steps: where
// f^n(x) lies and where its derivative in x lies, for every x and r of the
// balls.  Each step keeps the exact expansion of the map about the ball's
// centre, f(a + h) = f(a) + r (1 - 2a) h - r h^2, so that the radius grows
// with the orbit's own derivative, not with the width of the arithmetic.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "locate/ball.h"

struct orbit_enclosure {
  ball value;  // f^n(x)
  ball slope;  // (f^n)'(x), the cycle's multiplier when x is on one
};

orbit_enclosure enclose_orbit(ball r, ball x, std::int64_t steps);

// f^n(x) alone: the slope's ball costs a third of a step and most conditions
// never look at it.
ball enclose_orbit_value(ball r, ball x, std::int64_t steps);

// The orbit of 1/2 at r through the word and one step more, f^P(1/2) with P
// the word's length plus one, or none unless every point of the word is
// certainly on its letter's side of 1/2.
std::optional<ball> enclose_orbit_along(extended_real r, std::string_view word);

// f^n(x) for r and x given in two words each (see double_word.h), carried in
// two words: an estimate without a bound, where r itself is known beyond
// the format.
struct double_word;
double_word two_word_orbit(const double_word& r, const double_word& x, std::int64_t steps);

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
