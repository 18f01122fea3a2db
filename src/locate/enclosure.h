// An interval of the format's values that holds a located value, and the
// digits that every value of it shares.
#pragma once

#include <string>

#include "extended/real.h"
#include "locate/ball.h"

struct enclosure {
  extended_real low{};
  extended_real high{};
  // Where the root lies within, to about twice the format's precision, when
  // the bracket came from a Newton step: an estimate, not a bound, for the
  // extrapolations that need more than the bracket's unit.
  bool estimated = false;
  extended_real estimate{};
  extended_real estimate_low{};
};

inline enclosure exact_enclosure(extended_real x) { return {x, x}; }

// The ball that covers the interval, and the interval that covers the ball.
ball covering_ball(enclosure e);
enclosure covering_enclosure(ball b);

// The value to the most significant digits, up to most_digits (at most 21),
// that low and high round to alike: then the exact value, which lies
// between them, rounds to the same text.  Trailing zeros are kept; an exact
// value (low = high) is written as printf's %g writes it.  "-" when not
// even one digit is shared.
std::string shared_digits(enclosure e, int most_digits);

// The number of those digits.
int shared_digit_count(enclosure e, int most_digits);

// a - b and a / b over the intervals (b not holding 0); the division's
// bounds are widened by 2^-56 of their size, far more than the reciprocal's
// own error of a few units in the last place.
enclosure difference_enclosure(enclosure a, enclosure b);
enclosure quotient_enclosure(enclosure a, enclosure b);
