#pragma once

#include <cstdint>
#include <span>

#include "extended/real.h"

// x(n) of x(k+1) = r * x(k) * (1 - x(k)), every operation rounded to the
// extended format.  n <= 0 takes no step and returns x0 bit for bit.
extended_real iterate_logistic_map(extended_real r, extended_real x0, std::int64_t n);

// The orbit on from x, one step of the same loop apart: orbit[0] = x,
// orbit[k + 1] the step from orbit[k].  Returns the step from the last value
// written (x itself when orbit is empty), where the next stretch of the orbit
// starts, so that stretches written one after the other are the one orbit.
extended_real fill_logistic_orbit(extended_real r, extended_real x, std::span<extended_real> orbit);
