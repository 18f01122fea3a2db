#include "locate/orbit_enclosure.h"

#include "locate/double_word.h"
#include "locate/real_arithmetic.h"
#include "locate/stop_request.h"

namespace {

// One step of the ball of x for the ball (r, s) of r.  The centre is carried
// in double words, so that the orbit's own rounding (at most 2^-120 a step,
// see double_word.h) stays far below the format's last place even where a
// long orbit magnifies it; the radius bounds it and the ball's spread.
struct ball_step {
  extended_real r, s;
  extended_real one = real_of(1);
  extended_real step_rounding = power_of_two(-120);
  extended_real derivative_rounding = power_of_two(-62);
  extended_real product_rounding = power_of_two(-63);

  // The map's value over the ball; distance is |1 - 2x| at the centre, or more.
  [[gnu::always_inline]] ball value(ball x, extended_real& distance) const {
    const double_word centre{x.mid, x.low};
    const double_word q = one_minus(centre);
    const double_word next = times(times(r, centre), q);
    distance = plus(absolute(one - twice(x.mid)), derivative_rounding);
    const extended_real h = x.radius;
    extended_real error = plus(step_rounding, plus(r * distance * h, r * h * h));
    if (!is_zero(s)) {
      error = plus(error, s * plus(absolute(x.mid * q.high), plus(distance * h, h * h)));
    }
    // Outside [0, 1] the double words' error bound does not hold.
    if (less(x.mid, real_of(-1)) || less(real_of(2), x.mid)) error = power_of_two(100);
    return {next.high, rounded_up(error), next.low};
  }

  // r (1 - 2x) over the ball, the slope's factor.
  [[gnu::always_inline]] ball derivative(ball x, extended_real distance) const {
    const extended_real mid = r * (one - twice(x.mid));
    const extended_real spread = twice(plus(x.radius, absolute(x.low)));
    extended_real error = plus(absolute(mid) * derivative_rounding, r * spread);
    if (!is_zero(s)) error = plus(error, s * plus(distance, spread));
    return {mid, rounded_up(error), extended_real{}};
  }

  // The slope's ball times a factor's.
  [[gnu::always_inline]] ball product(ball a, ball b) const {
    const extended_real mid = a.mid * b.mid;
    const extended_real error = plus(plus(absolute(a.mid) * b.radius, a.radius * absolute(b.mid)),
                                     plus(a.radius * b.radius, absolute(mid) * product_rounding));
    return {mid, rounded_up(error), extended_real{}};
  }
};

}  // namespace

orbit_enclosure enclose_orbit(ball r, ball x, std::int64_t steps) {
  const ball_step step{r.mid, r.radius};
  ball slope = exact_ball(real_of(1));
  for (std::int64_t k = 0; k < steps; ++k) {
    if ((k + 1) % steps_between_stop_checks == 0) stop_if_requested();
    extended_real distance;
    const ball next = step.value(x, distance);
    slope = step.product(slope, step.derivative(x, distance));
    x = next;
  }
  return {x, slope};
}

ball enclose_orbit_value(ball r, ball x, std::int64_t steps) {
  const ball_step step{r.mid, r.radius};
  for (std::int64_t k = 0; k < steps; ++k) {
    if ((k + 1) % steps_between_stop_checks == 0) stop_if_requested();
    extended_real distance;
    x = step.value(x, distance);
  }
  return x;
}

std::optional<ball> enclose_orbit_along(extended_real r, std::string_view word) {
  const ball_step step{r, extended_real{}};
  const ball half = exact_ball(power_of_two(-1));
  ball x = half;
  std::int64_t k = 0;
  for (const char letter : word) {
    if (++k % steps_between_stop_checks == 0) stop_if_requested();
    extended_real distance;
    x = step.value(x, distance);
    if (certain_sign(ball_difference(x, half)) != (letter == 'R' ? 1 : -1)) return std::nullopt;
  }
  extended_real distance;
  return step.value(x, distance);
}

double_word two_word_orbit(const double_word& r, const double_word& x, std::int64_t steps) {
  double_word y = x;
  for (std::int64_t k = 0; k < steps; ++k) {
    if ((k + 1) % steps_between_stop_checks == 0) stop_if_requested();
    y = times(times(r, y), one_minus(y));
  }
  return y;
}

orbit_jet orbit_jet_at(extended_real r, extended_real x, std::int64_t steps) {
  const extended_real one = real_of(1);
  extended_real a = one, b{}, c{}, m{};
  for (std::int64_t k = 0; k < steps; ++k) {
    if ((k + 1) % steps_between_stop_checks == 0) stop_if_requested();
    const extended_real centre = one - twice(x);  // 1 - 2x
    const extended_real slope = r * centre;
    const extended_real two_r_a = twice(r * a);
    m = plus(centre * a - twice(b * a) * r, slope * m);
    c = slope * c - two_r_a * a;
    b = plus(x * (one - x), slope * b);
    a = slope * a;
    x = (r * x) * (one - x);
  }
  return {x, a, b, c, m};
}
