#include "locate/multiplier_point.h"

#include "locate/bracket.h"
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
    const auto point = bracket_root(cycle_guess(r), [&](extended_real t) {
      const orbit_enclosure at = enclose_orbit(rb, exact_ball(t), period_);
      return target_ == multiplier_target::doubling
                 ? certain_sign(ball_difference(at.value, exact_ball(t)))
                 : certain_sign(ball_difference(at.slope, exact_ball(real_of(1))));
    }, 30);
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
      extended_real miss = target_ == multiplier_target::doubling ? jet.value - x
                                                                  : jet.slope - real_of(1);
      if (iteration >= 2) {
        const orbit_enclosure at = enclose_orbit(exact_ball(r), exact_ball(x), period_);
        miss = target_ == multiplier_target::doubling
                   ? plus(at.value.mid - x, at.value.low)
                   : at.slope.mid - real_of(1);
      }
      const extended_real slope = target_ == multiplier_target::doubling
                                      ? jet.slope - real_of(1)
                                      : jet.curvature;
      x = x - quotient(miss, slope);
    }
    return x;
  }

  std::int64_t period_;
  extended_real x_;
  multiplier_target target_;
};

}  // namespace

std::optional<enclosure> multiplier_point(std::int64_t period, extended_real superstable,
                                          multiplier_target target) {
  const extended_real wanted = real_of(static_cast<int>(target));
  const branch_point found = follow_branch(period, superstable, wanted);
  const bool beyond = target == multiplier_target::doubling ? less(superstable, found.r)
                                                            : less(found.r, superstable);
  if (!beyond) return std::nullopt;
  return bracket_root(found.r, condition_sign(period, found.x, target), 40);
}
