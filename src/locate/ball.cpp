/*
 * Subtracts balls and decides their sign, enlarging the radius for each rounding of a centre so
 * that the result still covers the exact values.
 */
#include "locate/ball.h"

#include "locate/real_arithmetic.h"

ball ball_difference(ball a, ball b) {
  const extended_real high = a.mid - b.mid;
  const extended_real low = a.low - b.low;
  const extended_real mid = plus(high, low);
  // Each of the three roundings errs by at most 2^-64 of its result.
  const extended_real rounding =
      plus(plus(absolute(high), absolute(low)), absolute(mid)) * power_of_two(-63);
  return {mid, rounded_up(plus(plus(a.radius, b.radius), rounding)), extended_real{}};
}

int certain_sign(ball x) {
  const extended_real centre = plus(x.mid, x.low);
  const extended_real reach = rounded_up(plus(x.radius, absolute(centre) * power_of_two(-63)));
  // The test is strict, so a ball whose edge reaches zero gives 0.
  return less(reach, absolute(centre)) ? sign_of(centre) : 0;
}
