// Proof that a cycle exists, and its multiplier to the format's last bit.
// The refined point is taken further by Newton's method in floating point
// of a few words; then f^p(x) - x must change sign, with certainty, between
// two points on either side of it, so that a root of f^p(x) = x lies
// between them, each f^p bounded above and below by steps rounded outward.
// Below a fold, where the orbit lingers for long stretches near a cycle
// that does not yet exist, f^p(x) - x keeps its sign, and no tolerance on
// the points or on Newton's steps in the format itself (whose own rounding
// in f^p, over a slope near 0, leaves the point far off) tells that stretch
// from a cycle; the sign change does.
#pragma once

#include <optional>

#include "extended/real.h"
#include "measure/multiword.h"

// The ends of an interval, each rounded outward.
struct multiword_interval {
  multiword low;
  multiword high;
};

struct certified_cycle {
  // Holds a root of f^p(x) = x; no wider than 2^-23 max(1, |x|).
  multiword_interval root;
  // The product of r (1 - 2 x) over the cycle, bounded over the root's
  // interval, as the extended value nearest it; when the bounds round to
  // two values (a root no narrower than the words allow), the lower one's.
  extended_real multiplier;
};

// The cycle of period p of the map of r through a point near x; none when
// no root of f^p(x) = x was proven near it.
std::optional<certified_cycle> certify_cycle(extended_real r, extended_real x, int p);
