#pragma once

#include <cstdint>

#include "extended_real.h"

// x(n) of x(k+1) = r * x(k) * (1 - x(k)), every operation rounded to the
// extended format.  n <= 0 takes no step and returns x0 bit for bit.
extended_real iterate_logistic_map(extended_real r, extended_real x0, std::int32_t n);
