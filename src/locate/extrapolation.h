// Limits of the cascade's geometric sequences: r_infinity, delta and alpha,
// estimated by Aitken's extrapolation.  Estimates, not bounds: the error is
// the spread between successive extrapolations, with the terms' own widths.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "locate/enclosure.h"

// Of every extrapolation that the sequences give, at each of their rows,
// the one whose interval (the value and its error) shares the most digits,
// up to `digits`, and of those the narrowest: a row more can only add
// candidates, so that more rows never give fewer digits.
std::optional<enclosure> surest_limit(const std::vector<std::vector<enclosure>>& sequences,
                                      int digits);

// (s_(k-1) - s_(k-2)) / (s_k - s_(k-1)) over the enclosures, from the third term on.
std::vector<enclosure> ratios_of_steps(const std::vector<enclosure>& terms);

// The same from the terms' estimates where each has one (see enclosure.h),
// as enclosures of no width: the differences of the roots themselves, not
// of their brackets, whose unit is what limits the ratios of deep rows.
std::vector<enclosure> estimated_ratios_of_steps(const std::vector<enclosure>& terms);

// The text of a value of the format, to at most `digits` significant digits,
// strictly below x (direction -1) or above it (+1): a printed bound.
std::string bound_text(extended_real x, int direction, int digits);
