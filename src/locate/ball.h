// A value known to lie within radius of mid: the locator's enclosures.  The
// radius is an upper bound, rounded up, on the distance to everything the
// ball stands for, the rounding of mid included.
#pragma once

#include "extended/real.h"

struct ball {
  extended_real mid{};
  extended_real radius{};
  extended_real low{};  // the centre's part below mid's last place: the centre is mid + low
};

inline ball exact_ball(extended_real x) { return {x, extended_real{}, extended_real{}}; }

// a - b over the two balls.
ball ball_difference(ball a, ball b);

// +1 or -1 when every value of the ball has that sign, 0 when the ball
// holds zero or values of both signs.
int certain_sign(ball x);
