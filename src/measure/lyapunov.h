// The Lyapunov exponent of an orbit: the mean of ln |r (1 - 2 x)| over its
// points, from their exact values, in integer arithmetic alone.
//
// First a fast estimate within 2^-60 of the exact mean: the factors
// multiplied in the extended format, whose operations round alike on every
// platform, and the products' logarithms taken exactly at the end.  Only
// when that leaves the written text in doubt are the logarithms summed one
// by one in integer arithmetic, exactly, to within 2^-121.  The text is
// settled when both ends of the interval around the mean write alike; when
// even the precise interval straddles a rounding boundary, the exact mean
// is within 2^-120 of it and the middle is written.
#pragma once

#include <span>
#include <string>

#include "extended/real.h"

// The exponent's text: with digits = 0, the mean narrowed to binary64 and
// written with %g's six digits as the rows write x(n); otherwise the mean
// itself to that many significant digits (1 to 21).
std::string lyapunov_text(extended_real r, std::span<const extended_real> points, int digits);

// The binary64 nearest the mean, settled as the text is.
double lyapunov_value(extended_real r, std::span<const extended_real> points);
