// Bounds of the exponent's mean from the product of its factors, for a
// mean too small for the fixed-point sums' absolute bounds.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <utility>

#include "extended/real.h"
#include "measure/multiword.h"
#include "measure/orbit_points.h"

// Bounds of the exact mean from the product P of the factors, kept as
// P - 1 to `words` words: where the mean is small, relatively as close as
// the words allow.  (P - 1)(1 + u) + u = P (1 + u) - 1 grows with both.
// No value when a factor is 0 or the product leaves the logarithm's range.
std::optional<std::pair<multiword, multiword>> product_mean_bounds(extended_real r,
                                                                   const orbit_points& points,
                                                                   std::size_t words);
