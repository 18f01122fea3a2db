#include "locate/cycle_point.h"

#include "locate/double_word.h"
#include "locate/enclosure.h"
#include "locate/orbit_enclosure.h"
#include "locate/real_arithmetic.h"

namespace {

// A lower bound of a b for a, b >= 0.
extended_real product_below(extended_real a, extended_real b) {
  const extended_real p = a * b;
  return p - rounded_up(p * power_of_two(-62));
}

}  // namespace

std::optional<proven_cycle_point> prove_cycle_point(extended_real r, extended_real guess,
                                                    std::int64_t period) {
  const extended_real one = real_of(1);
  extended_real x = guess;
  orbit_jet jet{};
  for (int iteration = 0; iteration < 3; ++iteration) {
    jet = orbit_jet_at(r, x, period);
    x = x - quotient(jet.value - x, jet.slope - one);
    if (!finite_value(x)) return std::nullopt;
  }
  // The format's Newton leaves x some P units off; one step with the
  // certified orbit's residual, carried in two words, puts the centre within
  // a small part of a unit, so that the ball, and the slope's spread over
  // it, can be that small.
  const ball rb = exact_ball(r);
  const extended_real away = one - jet.slope;
  const ball first = ball_difference(enclose_orbit_value(rb, exact_ball(x), period), exact_ball(x));
  const double_word centre = two_sum(x, quotient(plus(first.mid, first.low), away));
  const ball at{centre.high, extended_real{}, centre.low};
  const ball miss = ball_difference(enclose_orbit_value(rb, at, period), at);
  const extended_real correction = quotient(plus(miss.mid, miss.low), away);
  if (!finite_value(correction) || !finite_value(centre.high)) return std::nullopt;
  const extended_real reach_of_miss =
      plus(absolute(correction), absolute(quotient(miss.radius, away)));
  const extended_real radius =
      rounded_up(plus(plus(reach_of_miss, scaled(reach_of_miss, -2)), scaled(spacing_at(x), -8)));
  const ball point{centre.high, radius, centre.low};
  const ball slope = enclose_orbit(rb, point, period).slope;
  const enclosure lean = covering_enclosure(ball_difference(slope, exact_ball(one)));
  const bool falling = is_negative(lean.high);
  if (!falling && !is_negative(-lean.low)) return std::nullopt;
  const extended_real least_lean = falling ? -lean.high : lean.low;
  const enclosure residual = covering_enclosure(miss);
  const extended_real reach = larger(absolute(residual.low), absolute(residual.high));
  if (!less(reach, product_below(least_lean, radius))) return std::nullopt;
  return proven_cycle_point{point, slope, centre.high, plus(centre.low, correction)};
}
