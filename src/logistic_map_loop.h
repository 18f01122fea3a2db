// The iteration itself, for any type that provides the extended format's
// arithmetic: the processor's long double or a software implementation.
#pragma once

#include <cstdint>

#include "extended_real.h"

// Every orbit in a finite format is eventually periodic, and in the periodic
// windows of r it lands on its cycle within a few thousand steps.  The loop
// keeps one checkpoint, moved to the running value at doubling distances
// (Brent), so that the check costs constant memory and, once the checkpoint
// is on the cycle and its distance covers the period, sees the return.  From
// a value identical in all bits to one seen d steps before, the orbit repeats
// with period d, so x(n) = x(k + (n - k) mod d): skipping whole periods leaves
// the result bit for bit that of taking every step.
//
// Real needs the arithmetic plus may_be_identical(a, b), a cheap test that is
// false only when a and b differ, and identical(a, b), the exact one.
template <class Real>
Real iterate_map(Real r, Real x0, std::int32_t n) {
  const Real one(1);
  Real x = x0;
  Real checkpoint = x0;
  // At most 2^31: checkpoints fall after steps 2^k - 1, the last one within
  // n <= 2^31 - 1 after step 2^30 - 1.
  std::uint32_t checkpoint_distance = 1;
  std::uint32_t since_checkpoint = 0;
  for (auto steps_left = static_cast<std::uint32_t>(n > 0 ? n : 0); steps_left != 0;) {
    // The grouping (r * x) * (1 - x) is part of the result: in a chaotic orbit
    // any other order, or a fused multiply-add, changes every printed digit.
    const Real p = r * x;
    const Real q = one - x;
    x = p * q;
    --steps_left;
    ++since_checkpoint;
    // The cheap test is off the dependency chain of x and almost never true.
    if (may_be_identical(x, checkpoint) && identical(x, checkpoint)) [[unlikely]] {
      steps_left %= since_checkpoint;
      since_checkpoint = 0;
    } else if (since_checkpoint == checkpoint_distance) {
      checkpoint = x;
      since_checkpoint = 0;
      checkpoint_distance *= 2;
    }
  }
  return x;
}
