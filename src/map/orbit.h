// The points of one r: x(skip) by the program's own iteration, period skip
// and all, then each next point one step of the same loop on.  Every value
// is bit for bit the x(n) of a separate run: a step depends only on the
// value before it, and the period skip is exact.  The sweep, the explorer
// and the module all take their orbits from here.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>

#include "extended/real.h"

class logistic_orbit {
 public:
  // Steps between two looks at a stop flag: well under a millisecond's work
  // in either format.
  static constexpr std::uint64_t steps_between_looks = std::uint64_t{1} << 16;

  logistic_orbit(extended_real r, extended_real x0, std::int64_t skip);

  // The same orbit, its skip looking at stopped every steps_between_looks
  // steps: none once stopped.  A cycle is skipped however long the skip.
  static std::optional<logistic_orbit> unless_stopped(extended_real r, extended_real x0,
                                                      std::int64_t skip,
                                                      const std::atomic<bool>& stopped);

  // The next values.size() points, following those of the previous call.
  void fill(std::span<extended_real> values);
  // The same, looking at stopped between runs of steps_between_looks points:
  // false once stopped, the values then incomplete.
  bool fill_unless_stopped(std::span<extended_real> values, const std::atomic<bool>& stopped);

  [[nodiscard]] extended_real r() const { return r_; }
  // The point the next fill starts with.
  [[nodiscard]] extended_real next() const { return next_; }

 private:
  struct after_skip {};
  logistic_orbit(extended_real r, extended_real next, after_skip) : r_(r), next_(next) {}

  extended_real r_;
  extended_real next_;
};
