// A quotient in the extended format by a rule of its own: the operators of
// the software format have no division, and any fixed rule serves a Newton
// step.
#pragma once

#include "extended/real.h"

// a / b, truncated to the format; NaN for a quotient beyond the format or
// b = 0.
extended_real truncated_quotient(const extended_real& a, const extended_real& b);

// floor(log2 |x|) of a finite x; INT_MIN / 2 for zero.
int binary_exponent(const extended_real& x);
