// Two estimates of the exponent, the mean of ln |r (1 - 2 x)| over the
// points: a fast one within 2^-60 of the exact mean, from the factors
// multiplied in the extended format, and a precise one within 2^-121, from
// each point's logarithm summed exactly in integer arithmetic.
#pragma once

#include <span>

#include "extended/real.h"
#include "measure/derivative_factor.h"
#include "measure/orbit_points.h"
#include "measure/wide_fixed.h"

// The exact mean lies within error of mean (both 0 unless kind is finite).
struct lyapunov_estimate {
  log_kind kind;
  wide_fixed mean;
  wide_fixed error;
};

// The estimates of the mean over points: not_a_number when there are none
// or r or a point is not finite, else minus_infinity when r is 0 or a point
// is exactly 1/2.
lyapunov_estimate fast_estimate(extended_real r, const orbit_points& points);
lyapunov_estimate precise_estimate(extended_real r, const orbit_points& points);
