// Two chaotic orbits side by side (map/lanes.h), each its whole run in the
// skip and then one point: the work of the lanes' timing.
#pragma once

#include <cstdint>

#include "map/lanes.h"

template <class Real>
class two_orbits {
 public:
  static constexpr std::uint64_t points_at_a_time = 1;

  two_orbits(Real r0, Real r1, Real x0, std::uint64_t steps) : r_{r0, r1}, x0_(x0), steps_(steps) {}

  bool next(int lane, lane_orbit<Real>& orbit) {
    if (given_[lane]) return false;
    given_[lane] = true;
    orbit = {r_[lane], x0_, steps_, 1};
    return true;
  }
  struct last_point {
    void point(Real x) { *last = x; }
    Real* last;
  };
  last_point sink(int lane) { return {&last[lane]}; }
  void flush(int /*lane*/, const last_point& /*s*/) {}
  void done(int /*lane*/) {}

  Real last[2]{};

 private:
  Real r_[2];
  Real x0_;
  std::uint64_t steps_;
  bool given_[2] = {};
};

// The two orbits' last values after `steps` steps each.
template <class Real>
two_orbits<Real> run_two_orbits(Real r0, Real r1, Real x0, std::uint64_t steps) {
  two_orbits<Real> work(r0, r1, x0, steps);
  iterate_in_two_lanes<Real>(work);
  return work;
}
