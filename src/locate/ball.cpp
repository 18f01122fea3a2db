#include "locate/ball.h"

#include "locate/real_arithmetic.h"

ball ball_difference(ball a, ball b) {
  const extended_real mid = a.mid - b.mid;
  const extended_real rounding = magnitude(mid) * power_of_two(-63);
  return {mid, rounded_up(plus(plus(a.radius, b.radius), rounding))};
}

int certain_sign(ball x) {
  // mid itself is exact: the radius already covers its rounding.
  return less(x.radius, magnitude(x.mid)) ? sign_of(x.mid) : 0;
}
