// Where the cycle that is superstable at a given r has multiplier +1 (the
// fold at which it is born with its twin) or -1 (where it doubles).
#pragma once

#include <cstdint>
#include <optional>

#include "locate/enclosure.h"

enum class multiplier_target { fold = 1, doubling = -1 };

// The cycle of period P through 1/2 at `superstable`, followed to the r where
// its multiplier is the target, then enclosed where the sign of the
// condition is certain: at the doubling, the multiplier plus one on the
// cycle; at the fold, f^P(c) - c at the point c where (f^P)' = 1.  None if
// the cycle cannot be followed or enclosed.
std::optional<enclosure> multiplier_point(std::int64_t period, extended_real superstable,
                                          multiplier_target target);

// The doubling of the cycle superstable at `superstable` from a guess of its
// r, by Newton's method in (x, r); the walk along the branch if that fails.
std::optional<enclosure> doubling_point(std::int64_t period, extended_real superstable,
                                        extended_real guess);
