// The Lyapunov exponent of an orbit: the mean of ln |r (1 - 2 x)| over its
// points, from their exact values, in integer arithmetic alone.
//
// First a fast estimate within 2^-60 of the exact mean: the factors
// multiplied in the extended format, whose operations round alike on every
// platform, and the products' logarithms taken exactly at the end.  Only
// when that leaves the written text in doubt are the factors multiplied to
// 128 bits in integer arithmetic, to within 2^-120, and only when even that
// does are the logarithms summed one by one, exactly, to within 2^-121.  A
// mean too small for those absolute bounds is bounded through the product P
// of the factors, kept as P - 1 in floating point of more and more words, each
// operation rounded outward.  The text is settled when both ends of an
// interval around the mean write alike; when even the last straddles a
// rounding boundary, the exact mean is within about 2^-100 of it,
// relatively, and the middle is written.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "extended/real.h"
#include "measure/lyapunov_estimate.h"
#include "measure/orbit_points.h"

// The exponent's text: the exact mean to `digits` significant digits (1 to
// 21; 0 for six), correctly rounded, in %g's style; "0" or "-0" below
// 2^-16446 in magnitude, "-inf" and "nan" as orbit_measures says.
// A fast estimate taken on an earlier pass over the points spares the pass
// of its own.
std::string lyapunov_text(extended_real r, const orbit_points& points, int digits,
                          const std::optional<lyapunov_estimate>& fast = std::nullopt);
std::string lyapunov_text(extended_real r, std::span<const extended_real> points, int digits);

// The binary64 nearest the mean, settled as the text is.
double lyapunov_value(extended_real r, const orbit_points& points,
                      const std::optional<lyapunov_estimate>& fast = std::nullopt);
double lyapunov_value(extended_real r, std::span<const extended_real> points);
