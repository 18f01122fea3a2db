#include "locate/landing.h"

#include "locate/bracket.h"
#include "locate/cycle_point.h"
#include "locate/orbit_enclosure.h"
#include "locate/real_arithmetic.h"

namespace {

struct landing_jet {
  extended_real miss;   // f^n(1/2) - (1 - q)
  extended_real slope;  // its derivative in r
  extended_real point;  // q
};

// q by Newton's method in x from `point`, and the miss with its derivative,
// dq/dr = (d/dr f^Q) / (1 - (f^Q)') at q.
landing_jet landing_jet_at(const landing& where, extended_real r, extended_real point) {
  const extended_real one = real_of(1);
  const orbit_jet orbit = orbit_jet_at(r, power_of_two(-1), where.steps);
  orbit_jet cycle{};
  for (int iteration = 0; iteration < 2; ++iteration) {
    cycle = orbit_jet_at(r, point, where.period);
    point = point - quotient(cycle.value - point, cycle.slope - one);
  }
  const extended_real moving = quotient(cycle.r_slope, one - cycle.slope);
  return {plus(orbit.value, point) - one, plus(orbit.r_slope, moving), point};
}

// The cycle's point that the orbit of 1/2 lands on: the mirror of where it is.
extended_real mirrored(extended_real x) { return real_of(1) - x; }

std::optional<extended_real> newton_landing(const landing& where, extended_real guess) {
  extended_real r = guess;
  extended_real point = mirrored(orbit_jet_at(r, power_of_two(-1), where.steps).value);
  extended_real last_step = real_of(1);
  for (int iteration = 0; iteration < 30; ++iteration) {
    const landing_jet jet = landing_jet_at(where, r, point);
    const extended_real step = quotient(jet.miss, jet.slope);
    r = r - step;
    point = jet.point;
    if (!finite_value(r) || less(r, real_of(1)) || less(real_of(4), r)) return std::nullopt;
    if (newton_settled(r, step, last_step)) return r;
    last_step = step;
  }
  return std::nullopt;
}

// The sign of f^n(1/2) - (1 - q) at r, q proven on the cycle of the wanted
// side.
certified_value landing_condition(const landing& where, extended_real r) {
  const ball landed = enclose_orbit_value(exact_ball(r), exact_ball(power_of_two(-1)), where.steps);
  const auto cycle = prove_cycle_point(r, mirrored(landed.mid), where.period);
  if (!cycle) return {};
  const extended_real bound = real_of(where.multiplier_side);
  if (certain_sign(ball_difference(cycle->slope, exact_ball(bound))) != where.multiplier_side) {
    return {};
  }
  const ball mirror = ball_difference(exact_ball(real_of(1)), cycle->point);
  const extended_real miss =
      plus(plus(landed.mid, cycle->estimate) - real_of(1), plus(landed.low, cycle->correction));
  return {certain_sign(ball_difference(landed, mirror)), miss};
}

}  // namespace

std::optional<enclosure> landing_point(landing where, extended_real guess) {
  const std::optional<extended_real> r = newton_landing(where, guess);
  if (!r) return std::nullopt;
  const landing_jet jet =
      landing_jet_at(where, *r, mirrored(orbit_jet_at(*r, power_of_two(-1), where.steps).value));
  return corrected_bracket(
      *r, jet.slope, [&](extended_real t) { return landing_condition(where, t); }, 30);
}
