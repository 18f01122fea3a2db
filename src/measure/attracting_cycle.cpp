#include "measure/attracting_cycle.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <optional>

#include "map/step.h"
#include "measure/cycle_certificate.h"
#include "measure/measure.h"
#include "measure/truncated_quotient.h"

namespace {

bool finite(const extended_real& x) {
  return fields_of(x).biased_exponent != extended_max_biased_exponent;
}

// The place of |a - b| against max(1, |b|): |a - b| < 2^(place + 1) max(1, |b|).
int relative_place(const extended_real& a, const extended_real& b) {
  return binary_exponent(a - b) - std::max(0, binary_exponent(b));
}

bool at_most_one(const extended_real& x) {
  const extended_fields f = fields_of(x);
  return f.biased_exponent < extended_exponent_bias ||
         (f.biased_exponent == extended_exponent_bias && f.significand == extended_integer_bit);
}

extended_real not_a_number() { return unread_extended(); }

struct newton_result {
  bool converged;
  extended_real x;           // the refined point
  extended_real multiplier;  // the derivative of the p-th iterate there
};

// Newton's method on f^p(x) - x from x, until its steps stop shrinking at
// the format's resolution.  Where the cycle is nearly neutral for f^p (p
// twice the least period next to a doubling) it converges slowly and less
// closely, which the divisors' own refinement then makes good.
newton_result newton(extended_real r, extended_real x, int p) {
  constexpr int most_iterations = 100;
  constexpr int close_place = -24;
  const auto step = make_logistic_step(r);
  const extended_real one(1), two(2);
  bool close = false;
  int last_place = INT_MAX;
  for (int iteration = 0; iteration < most_iterations; ++iteration) {
    extended_real y = x, derivative = one;
    for (int k = 0; k < p; ++k) {
      derivative = derivative * (r * (one - two * y));
      y = step(y);
    }
    if (!finite(y) || !finite(derivative)) break;
    const extended_real residual = y - x;
    if (fields_of(residual).significand == 0) return {true, x, derivative};
    const extended_real correction = truncated_quotient(residual, derivative - one);
    if (!finite(correction)) break;
    const int place = binary_exponent(correction) - std::max(0, binary_exponent(x));
    if (close && place >= last_place) return {true, x, derivative};
    x = x - correction;
    close = close || place < close_place;
    last_place = place;
  }
  return {false, x, not_a_number()};
}

bool attracting(const newton_result& n) { return n.converged && at_most_one(n.multiplier); }

// The orbit's last p points each within 2^-10 max(1, |x|) of the one p
// before: loose enough for an orbit still closing in on its cycle.
bool loosely_periodic(std::span<const extended_real> points, std::size_t p) {
  constexpr int loose_place = -11;
  const std::size_t last = points.size() - 1;
  for (std::size_t j = 0; j < p; ++j) {
    const extended_real& a = points[last - j];
    const extended_real& b = points[last - j - p];
    if (!finite(a) || !finite(b) || relative_place(a, b) >= loose_place) return false;
  }
  return true;
}

}  // namespace

attracting_cycle refine_cycle(extended_real r, extended_real near, int candidate) {
  const attracting_cycle none{0, near, not_a_number()};
  if (candidate < 1 || !finite(r) || !finite(near)) return none;
  const newton_result refined = newton(r, near, candidate);
  if (!attracting(refined)) return none;
  // A divisor's cycle is the same one when its own refinement stays where
  // the candidate's went.
  constexpr int same_place = -21;
  attracting_cycle found{candidate, refined.x, refined.multiplier};
  for (int d = 1; d < candidate; ++d) {
    if (candidate % d != 0) continue;
    const newton_result divisor = newton(r, refined.x, d);
    if (attracting(divisor) && relative_place(divisor.x, refined.x) < same_place) {
      found = {d, divisor.x, divisor.multiplier};
      break;
    }
  }
  // Newton's method stops where its steps do, which a point lingering near
  // a cycle not yet born passes too: only a proven root is a cycle.
  const std::optional<certified_cycle> certified = certify_cycle(r, found.point, found.period);
  if (!certified) return none;
  found.multiplier = certified->multiplier;
  return found;
}

attracting_cycle approached_cycle(extended_real r, std::span<const extended_real> points) {
  if (points.size() < 2) return {0, extended_real(0), not_a_number()};
  return cycle_from_candidate(r, attractor_period(points),
                              points.last(std::min(points.size(), approach_tail_points)));
}

attracting_cycle cycle_from_candidate(extended_real r, int candidate,
                                      std::span<const extended_real> points) {
  const attracting_cycle none{0, extended_real(0), not_a_number()};
  if (points.size() < 2) return none;
  if (candidate > 0) return refine_cycle(r, points.back(), candidate);
  // A few refinements at most: near a cycle that does not exist yet (the
  // laminar phases before a window opens) every multiple of the ghost's
  // period passes the loose screen, and each refinement fails slowly.
  constexpr std::size_t most_loose_period = 1024;
  constexpr int most_refinements = 4;
  static_assert(approach_tail_points == 2 * most_loose_period);
  const std::size_t largest = std::min(points.size() / 2, most_loose_period);
  int refinements = 0;
  for (std::size_t p = 1; p <= largest && refinements < most_refinements; ++p) {
    if (!loosely_periodic(points, p)) continue;
    const attracting_cycle cycle = refine_cycle(r, points.back(), static_cast<int>(p));
    if (cycle.period > 0) return cycle;
    ++refinements;
  }
  return none;
}
