#include "locate/multiplier_point.h"

#include "locate/bracket.h"
#include "locate/cycle_point.h"
#include "locate/orbit_enclosure.h"
#include "locate/real_arithmetic.h"

namespace {

struct branch_point {
  extended_real x;
  extended_real r;
};

// The r near `guess` at which x is on a cycle of period P: Newton's method
// in r, which stays regular at the fold where the cycle's own x does not.
std::optional<extended_real> parameter_through(std::int64_t period, extended_real x,
                                               extended_real guess) {
  extended_real r = guess;
  extended_real last_step = real_of(1);
  for (int iteration = 0; iteration < 40; ++iteration) {
    const orbit_jet jet = orbit_jet_at(r, x, period);
    const extended_real step = quotient(jet.value - x, jet.r_slope);
    r = r - step;
    if (!finite_value(r) || less(r, real_of(1)) || less(real_of(4), r)) return std::nullopt;
    // Converged when the step is at the level of the orbit's rounding: it
    // no longer shrinks, or it is a few units in r's last place.
    const bool settled = !less(absolute(step), absolute(last_step));
    if (!less(scaled(spacing_at(r), 2), absolute(step)) ||
        (settled && less(absolute(step), power_of_two(-40)))) {
      return r;
    }
    last_step = step;
  }
  return std::nullopt;
}

// Newton's method along the cycle's branch, parametrized by its point x:
// r(x) keeps x on the cycle and the multiplier moves to the target, a
// step halved until it brings the multiplier closer.
branch_point follow_branch(std::int64_t period, extended_real superstable, extended_real target) {
  const extended_real one = real_of(1);
  branch_point point{power_of_two(-1), superstable};
  orbit_jet jet = orbit_jet_at(point.r, point.x, period);
  extended_real miss = jet.slope - target;
  for (int iteration = 0; iteration < 200; ++iteration) {
    const extended_real r_per_x = quotient(one - jet.slope, jet.r_slope);
    const extended_real along = plus(jet.curvature, jet.cross * r_per_x);
    extended_real dx = -quotient(miss, along);
    bool moved = false;
    for (int halving = 0; halving < 30 && !moved; ++halving, dx = scaled(dx, -1)) {
      const extended_real x = plus(point.x, dx);
      const auto r = parameter_through(period, x, plus(point.r, dx * r_per_x));
      if (!r) continue;
      const orbit_jet next = orbit_jet_at(*r, x, period);
      const extended_real next_miss = next.slope - target;
      if (!less(absolute(next_miss), absolute(miss))) continue;
      point = {x, *r};
      jet = next;
      miss = next_miss;
      moved = true;
    }
    if (!moved || less(absolute(dx), power_of_two(-62)) ||
        less(absolute(miss), power_of_two(-56))) {
      break;
    }
  }
  return point;
}

// The sign of the condition at r, with the cycle's point enclosed first.
class condition_sign {
 public:
  condition_sign(std::int64_t period, extended_real x, multiplier_target target)
      : period_(period), x_(x), target_(target) {}

  int operator()(extended_real r) const {
    const ball rb = exact_ball(r);
    const auto point = bracket_root(
        cycle_guess(r),
        [&](extended_real t) {
          const orbit_enclosure at = enclose_orbit(rb, exact_ball(t), period_);
          return target_ == multiplier_target::doubling
                     ? certain_sign(ball_difference(at.value, exact_ball(t)))
                     : certain_sign(ball_difference(at.slope, exact_ball(real_of(1))));
        },
        30);
    if (!point) return 0;
    const ball x = covering_ball(*point);
    const orbit_enclosure over = enclose_orbit(rb, x, period_);
    return target_ == multiplier_target::doubling
               ? certain_sign(ball_difference(over.slope, exact_ball(real_of(-1))))
               : certain_sign(ball_difference(over.value, x));
  }

 private:
  // At the doubling the cycle's point solves f^P(x) = x; at the fold the
  // point c solves (f^P)'(c) = 1: Newton's steps from the branch's x, the
  // last ones with the residual of the enclosure's centre, which carries
  // the orbit to twice the format's precision.
  extended_real cycle_guess(extended_real r) const {
    extended_real x = x_;
    for (int iteration = 0; iteration < 4; ++iteration) {
      const orbit_jet jet = orbit_jet_at(r, x, period_);
      extended_real miss =
          target_ == multiplier_target::doubling ? jet.value - x : jet.slope - real_of(1);
      if (iteration >= 2) {
        const orbit_enclosure at = enclose_orbit(exact_ball(r), exact_ball(x), period_);
        miss = target_ == multiplier_target::doubling ? plus(at.value.mid - x, at.value.low)
                                                      : at.slope.mid - real_of(1);
      }
      const extended_real slope =
          target_ == multiplier_target::doubling ? jet.slope - real_of(1) : jet.curvature;
      x = x - quotient(miss, slope);
    }
    return x;
  }

  std::int64_t period_;
  extended_real x_;
  multiplier_target target_;
};

// The multiplier plus one at r over the proven cycle point: two certified
// orbits an evaluation.
certified_value doubling_condition(std::int64_t period, extended_real r, extended_real x) {
  const std::optional<proven_cycle_point> cycle = prove_cycle_point(r, x, period);
  if (!cycle) return {};
  const ball minus_one = exact_ball(real_of(-1));
  return {certain_sign(ball_difference(cycle->slope, minus_one)),
          plus(cycle->slope.mid, real_of(1))};
}

// d/dr of the multiplier along the cycle, whose point moves by
// dx/dr = (d/dr f^P) / (1 - (f^P)').
extended_real multiplier_slope(std::int64_t period, branch_point at) {
  const orbit_jet jet = orbit_jet_at(at.r, at.x, period);
  return plus(jet.cross, jet.curvature * quotient(jet.r_slope, real_of(1) - jet.slope));
}

// Newton's method in (x, r) on f^P(x) = x, (f^P)'(x) = -1, from r near the
// doubling and the cycle's point near 1/2 there: a few orbits, where the
// walk along the branch from the superstable r takes dozens.
std::optional<branch_point> doubling_near(std::int64_t period, extended_real guess) {
  const extended_real one = real_of(1);
  branch_point at{power_of_two(-1), guess};
  for (int iteration = 0; iteration < 4; ++iteration) {
    const orbit_jet jet = orbit_jet_at(at.r, at.x, period);
    at.x = at.x - quotient(jet.value - at.x, jet.slope - one);
  }
  extended_real last_step = one;
  for (int iteration = 0; iteration < 30; ++iteration) {
    const orbit_jet jet = orbit_jet_at(at.r, at.x, period);
    const extended_real g = jet.value - at.x, h = plus(jet.slope, one), a = jet.slope - one;
    const extended_real det = a * jet.cross - jet.r_slope * jet.curvature;
    const extended_real step = quotient(a * h - jet.curvature * g, det);
    at.x = at.x - quotient(g * jet.cross - jet.r_slope * h, det);
    at.r = at.r - step;
    if (!finite_value(at.r) || !finite_value(at.x) || less(at.r, one) || less(real_of(4), at.r)) {
      return std::nullopt;
    }
    if (newton_settled(at.r, step, last_step)) return at;
    last_step = step;
  }
  return std::nullopt;
}

}  // namespace

std::optional<enclosure> doubling_point(std::int64_t period, extended_real superstable,
                                        extended_real guess) {
  if (const std::optional<branch_point> near = doubling_near(period, guess)) {
    if (less(superstable, near->r)) {
      const auto found = corrected_bracket(
          near->r, multiplier_slope(period, *near),
          [&](extended_real r) { return doubling_condition(period, r, near->x); }, 40);
      if (found) return found;
    }
  }
  return multiplier_point(period, superstable, multiplier_target::doubling);
}

std::optional<enclosure> multiplier_point(std::int64_t period, extended_real superstable,
                                          multiplier_target target) {
  const extended_real wanted = real_of(static_cast<int>(target));
  const branch_point found = follow_branch(period, superstable, wanted);
  const bool beyond = target == multiplier_target::doubling ? less(superstable, found.r)
                                                            : less(found.r, superstable);
  if (!beyond) return std::nullopt;
  if (target == multiplier_target::doubling) {
    return corrected_bracket(
        found.r, multiplier_slope(period, found),
        [&](extended_real r) { return doubling_condition(period, r, found.x); }, 40);
  }
  return bracket_root(found.r, condition_sign(period, found.x, target), 40);
}
