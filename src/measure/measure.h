// What an orbit says about its r: the period and multiplier of the
// attracting cycle it approaches, the length of its floating-point cycle and
// its Lyapunov exponent, each the same on every platform.
#pragma once

#include <span>
#include <string>

#include "extended/real.h"

struct orbit_measures {
  // The least period of the attracting cycle the orbit approaches, as
  // approached_cycle finds it; 0 when there is none.
  int period;
  // As cycle_length gives it.
  int cycle;
  // The product of r (1 - 2 x) over the refined cycle; NaN when period is 0.
  extended_real multiplier;
  // The r and the points of the exponent, as lyapunov_points gives them.
  extended_real r;
  std::span<const extended_real> exponent_points;

  // The exact mean of ln |r (1 - 2 x(k))| over the exponent's points,
  // rounded to binary64: -inf when r is 0 or a point is exactly 1/2, NaN
  // when r or a point is not finite or there are no points.
  [[nodiscard]] double lyapunov() const;
  // The same mean as lyapunov_text writes it, to digits digits (0 for six).
  [[nodiscard]] std::string lyapunov_text(int digits) const;
  // The multiplier to digits significant digits (0 for six).
  [[nodiscard]] std::string multiplier_text(int digits) const;
};

// The least p, 1 <= p <= M/2, with |x(k + p) - x(k)| <= 2^-40 max(1,
// |x(k)|, |x(k + p)|) for every k from 0 to M - p - 1; 0 when there is
// none: the candidate period of an orbit that has settled on its cycle.
int attractor_period(std::span<const extended_real> points);
// The least p, 1 <= p < M, with x(p) identical to x(0) in all 80 bits; 0
// when there is none.
int cycle_length(std::span<const extended_real> points);

// The points the exponent is the mean over: whole turns of the cycle, the
// first floor(M / period) period of them, when period > 0; all M otherwise,
// so that a periodic attractor's exponent does not depend on where the
// points stop.
std::span<const extended_real> lyapunov_points(std::span<const extended_real> points, int period);

// The measures of the M points of the orbit of r: points[k] = x(N + k),
// fewer than 2^32 of them, which must outlive the measures.
orbit_measures measure_orbit(extended_real r, std::span<const extended_real> points);

