#include "locate/orbit_enclosure.h"

#include "locate/real_arithmetic.h"

namespace {

// One step of the ball (a, h) for the ball (r, s) of r.
struct ball_step {
  extended_real r, s;
  extended_real one = real_of(1);
  extended_real rounding = power_of_two(-62);  // the three rounded operations, and more

  // The map's value over the ball, and its derivative's ball r (1 - 2x) for the slope.
  ball value(ball x, extended_real& distance) const {
    const extended_real q = one - x.mid;
    const extended_real mid = (r * x.mid) * q;
    distance = magnitude(one - scaled(x.mid, 1));  // |1 - 2a|
    const extended_real h = x.radius;
    extended_real error = plus(magnitude(mid) * rounding,
                               plus(r * distance * h, r * h * h));
    if (!is_zero(s)) {
      error = plus(error, s * plus(magnitude(x.mid * q), plus(distance * h, h * h)));
    }
    return {mid, rounded_up(error)};
  }

  ball derivative(ball x, extended_real distance) const {
    const extended_real mid = r * (one - scaled(x.mid, 1));
    extended_real error =
        plus(magnitude(mid) * rounding, r * scaled(x.radius, 1));
    if (!is_zero(s)) error = plus(error, s * plus(distance, scaled(x.radius, 1)));
    return {mid, rounded_up(error)};
  }
};

ball product(ball a, ball b) {
  const extended_real mid = a.mid * b.mid;
  const extended_real error =
      plus(plus(magnitude(a.mid) * b.radius, a.radius * magnitude(b.mid)),
           plus(a.radius * b.radius, magnitude(mid) * power_of_two(-63)));
  return {mid, rounded_up(error)};
}

}  // namespace

orbit_enclosure enclose_orbit(ball r, ball x, std::int64_t steps) {
  const ball_step step{r.mid, r.radius};
  ball slope = exact_ball(real_of(1));
  for (std::int64_t k = 0; k < steps; ++k) {
    extended_real distance;
    const ball next = step.value(x, distance);
    slope = product(slope, step.derivative(x, distance));
    x = next;
  }
  return {x, slope};
}

orbit_jet orbit_jet_at(extended_real r, extended_real x, std::int64_t steps) {
  const extended_real one = real_of(1);
  extended_real a = one, b{}, c{}, m{};
  for (std::int64_t k = 0; k < steps; ++k) {
    const extended_real centre = one - scaled(x, 1);  // 1 - 2x
    const extended_real slope = r * centre;
    const extended_real two_r_a = scaled(r * a, 1);
    m = plus(centre * a - scaled(b * a, 1) * r, slope * m);
    c = slope * c - two_r_a * a;
    b = plus(x * (one - x), slope * b);
    a = slope * a;
    x = (r * x) * (one - x);
  }
  return {x, a, b, c, m};
}
