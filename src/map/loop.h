// The iteration itself, for any type that provides the extended format's
// arithmetic: the processor's long double or a software implementation.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "extended/real.h"
#include "map/soft_step.h"
#include "map/step.h"

// Every orbit in a finite format is eventually periodic, and in the periodic
// windows of r it lands on its cycle within a few thousand steps.  The loop
// runs in stretches of doubling length, each compared step by step with its
// first value (Brent), so the check needs constant memory and, once a stretch
// starts on the cycle and is at least a period long, sees the return.  From a
// value identical in all bits to one seen d steps before, the orbit repeats
// with period d, so x(n) = x(k + (n - k) mod d): skipping whole periods leaves
// the result bit for bit that of taking every step.
//
// Real needs the arithmetic, or a make_logistic_step(r) of its own, plus
// may_be_identical(a, b), a cheap test that is false only when a and b
// differ, and identical(a, b), the exact one.
//
// stopped() is looked at every look_every steps (a power of two), inside a
// stretch as between them, so that a caller can stop a long skip within a
// bounded time while every cycle, however long the skip, is still skipped.
template <class Real, class Stopped>
std::optional<Real> iterate_map_unless(Real r, Real x0, std::int64_t n, Stopped stopped,
                                       std::uint64_t look_every) {
  const auto step = make_logistic_step(r);
  const std::uint64_t look_mask = look_every - 1;
  Real x = x0;
  std::uint64_t since_look = 0;
  // Doubled after each stretch without a return, all of them full length but
  // the run's last: it reaches 2^m only after 2^m - 1 steps, so within 2^63.
  std::uint64_t stretch_length = 1;
  for (auto steps_left = static_cast<std::uint64_t>(n > 0 ? n : 0); steps_left != 0;) {
    const Real checkpoint = x;
    const std::uint64_t stretch = std::min(stretch_length, steps_left);
    std::uint64_t taken = 0;
    while (taken != stretch) {
      x = step(x);
      ++taken;
      // The cheap test is off the dependency chain of x and almost never true.
      if (may_be_identical(x, checkpoint) && identical(x, checkpoint)) [[unlikely]]
        break;
      if ((++since_look & look_mask) == 0 && stopped()) [[unlikely]]
        return std::nullopt;
    }
    steps_left -= taken;
    if (identical(x, checkpoint)) {
      steps_left %= taken;  // from here the orbit repeats every `taken` steps
    } else {
      stretch_length *= 2;
    }
  }
  return x;
}

template <class Real>
Real iterate_map(Real r, Real x0, std::int64_t n) {
  // Never stopped: the look folds away.
  return *iterate_map_unless(
      r, x0, n, [] { return false; }, 1);
}
