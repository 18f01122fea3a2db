// Two orbits of different r side by side in one loop.  A step waits for the
// one before it (two multiplications in a chain), so one orbit leaves the
// multiplier idle most of the time; a second orbit, independent of the
// first, fills those gaps and costs little more than one.  More than two
// lose on the x87: its eight registers no longer hold them all.
//
// Each lane runs orbits one after the other, as a work object hands them
// out: x(skip) by the period skip of iterate_map, every lane with its own,
// then the points x(skip), x(skip + 1), ..., each given to the work's sink
// for the lane, a small value that the loop keeps in registers.  When one
// lane's orbit ends, or its skip is cut short by a cycle, the lane takes the
// next orbit at once while the other runs on.  Every value is bit for bit
// the one a single orbit gives: a step depends only on the value before it,
// and the period skip is exact.
//
// The work is a lane_work (below); if it only counts the points, it may also
// take a cycle's points at once (lane_cycle_work), one period of them, each
// as many times as it comes among the points of an orbit whose skip ended
// on its cycle.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <optional>
#include <utility>

#include "map/loop.h"

template <class Real>
struct lane_orbit {
  Real r;
  Real x0;
  std::uint64_t skip;    // x(skip) is the first point
  std::uint64_t points;  // how many
};

// A sink for a run of one lane's points, a small value the loop keeps in
// registers: point(x) takes the next one.
template <class Sink, class Real>
concept lane_sink = std::copy_constructible<Sink> && requires(Sink sink, Real x) {
  sink.point(x);
};

// A sink that may also take a point of each lane at once, x for itself and
// y for the other lane's sink, where that is cheaper than one at a time.
template <class Sink, class Real>
concept lane_pair_sink = lane_sink<Sink, Real> && requires(Sink sink, Sink other, Real x) {
  sink.points(x, other, x);
};

// What hands the lanes their orbits and takes their points.
template <class Work, class Real>
concept lane_work = requires(Work work, int lane, lane_orbit<Real>& orbit) {
  // The lane's next orbit, or false when there is none.
  { work.next(lane, orbit) } -> std::same_as<bool>;
  // A sink for a run of the lane's points, and its flush after the run.
  { work.sink(lane) } -> lane_sink<Real>;
  work.flush(lane, work.sink(lane));
  // The lane's orbit has had all its points.
  work.done(lane);
  // The most points in a run.
  { Work::points_at_a_time } -> std::convertible_to<std::uint64_t>;
};

// A work that takes the point x as `times` points.
template <class Work, class Real>
concept lane_cycle_work = lane_work<Work, Real> &&
    requires(Work work, int lane, Real x, std::uint64_t times) {
  work.cycle_point(lane, x, times);
};

namespace lanes_detail {

template <class Real>
using step_type = decltype(make_logistic_step(std::declval<Real>()));

// One lane's orbit: in its skip, a stretch of iterate_map's loop compared
// with its first value; then its points.
template <class Real>
struct lane {
  explicit lane(const lane_orbit<Real>& orbit)
      : step(make_logistic_step(orbit.r)),
        x(orbit.x0),
        checkpoint(orbit.x0),
        skip_left(orbit.skip),
        points_left(orbit.points) {
    start_stretch();
  }

  [[nodiscard]] bool skipping() const { return skip_left != 0; }
  [[nodiscard]] bool finished() const { return skip_left == 0 && points_left == 0; }
  // Steps until the lane must be looked at again.
  [[nodiscard]] std::uint64_t run_left(std::uint64_t points_at_a_time) const {
    return skipping() ? stretch - taken : std::min(points_left, points_at_a_time);
  }

  // After `steps` steps of the stretch, the last of them perhaps a return.
  void end_skip_steps(std::uint64_t steps) {
    taken += steps;
    const bool returned = identical(x, checkpoint);
    if (taken != stretch && !returned) return;
    skip_left -= taken;
    if (returned) {
      skip_left %= taken;  // from here the orbit repeats every `taken` steps
      period = taken;
    } else {
      stretch_length *= 2;
    }
    start_stretch();
  }

  void start_stretch() {
    checkpoint = x;
    stretch = std::min(stretch_length, skip_left);
    taken = 0;
  }

  step_type<Real> step;
  Real x;
  Real checkpoint;
  std::uint64_t skip_left;  // steps of the skip before the stretch under way
  std::uint64_t stretch_length = 1;
  std::uint64_t stretch = 0;  // the stretch under way, and the steps taken in it
  std::uint64_t taken = 0;
  std::uint64_t points_left;
  // Once the skip has returned: the first return to a value of the cycle,
  // so the orbit's least period.
  std::uint64_t period = 0;
};

// Both lanes `steps` steps on, each skipping or giving points as its
// Skip says; fewer when a skipping lane returns.  The steps taken.
template <bool SkipA, bool SkipB, class Real, class Work>
std::uint64_t run_both(lane<Real>& a, lane<Real>& b, Work& work, std::uint64_t steps) {
  Real xa = a.x, xb = b.x;
  const Real ca = a.checkpoint, cb = b.checkpoint;
  const auto step_a = a.step;
  const auto step_b = b.step;
  auto sink_a = work.sink(0);
  auto sink_b = work.sink(1);
  std::uint64_t k = 0;
  while (k != steps) {
    if constexpr (!SkipA && !SkipB && lane_pair_sink<decltype(sink_a), Real>) {
      sink_a.points(xa, sink_b, xb);
    } else {
      if constexpr (!SkipA) sink_a.point(xa);
      if constexpr (!SkipB) sink_b.point(xb);
    }
    xa = step_a(xa);
    xb = step_b(xb);
    ++k;
    // Off the chains of xa and xb, and almost never true.
    bool back = false;
    if constexpr (SkipA) back = may_be_identical(xa, ca) && identical(xa, ca);
    if constexpr (SkipB) back = back || (may_be_identical(xb, cb) && identical(xb, cb));
    if (back) [[unlikely]]
      break;
  }
  a.x = xa;
  b.x = xb;
  if constexpr (!SkipA) work.flush(0, sink_a);
  if constexpr (!SkipB) work.flush(1, sink_b);
  return k;
}

// One lane alone, the other having no orbit left.
template <bool Skip, class Real, class Work>
std::uint64_t run_one(lane<Real>& a, int index, Work& work, std::uint64_t steps) {
  Real x = a.x;
  const Real checkpoint = a.checkpoint;
  const auto step = a.step;
  auto sink = work.sink(index);
  std::uint64_t k = 0;
  while (k != steps) {
    if constexpr (!Skip) sink.point(x);
    x = step(x);
    ++k;
    if constexpr (Skip) {
      if (may_be_identical(x, checkpoint) && identical(x, checkpoint)) [[unlikely]]
        break;
    }
  }
  a.x = x;
  if constexpr (!Skip) work.flush(index, sink);
  return k;
}

// A lane on its cycle with more points to give than a period, when the work
// takes them as one period with their multiplicities: x(n + k) for k below
// the period stands for the points k, k + period, k + 2 period, ...
template <class Real, class Work>
void take_cycle(lane<Real>& l, int index, Work& work) {
  if constexpr (lane_cycle_work<Work, Real>) {
    if (l.skipping() || l.period == 0 || l.period >= l.points_left) return;
    const std::uint64_t whole = l.points_left / l.period, rest = l.points_left % l.period;
    for (std::uint64_t k = 0; k != l.period; ++k) {
      work.cycle_point(index, l.x, whole + (k < rest ? 1 : 0));
      l.x = l.step(l.x);
    }
    l.points_left = 0;
  }
}

// The lane `steps` steps on, in whichever part of its orbit it is.
template <class Real>
void account(lane<Real>& l, bool skipped, std::uint64_t steps) {
  if (skipped) {
    l.end_skip_steps(steps);
  } else {
    l.points_left -= steps;
  }
}

}  // namespace lanes_detail

// Runs every orbit the work hands out, in two lanes.
template <class Real, lane_work<Real> Work>
void iterate_in_two_lanes(Work& work) {
  using lanes_detail::lane;
  constexpr std::uint64_t at_a_time = Work::points_at_a_time;
  lane_orbit<Real> orbit{};
  // A lane whose orbit has had all its points takes the next; false when there is none.
  const auto refill = [&](lane<Real>& l, int index) {
    while (l.finished()) {
      work.done(index);
      if (!work.next(index, orbit)) return false;
      l = lane<Real>(orbit);
    }
    return true;
  };
  std::optional<lane<Real>> a, b;
  if (work.next(0, orbit)) a.emplace(orbit);
  if (work.next(1, orbit)) b.emplace(orbit);
  bool a_on = a && refill(*a, 0);
  bool b_on = b && refill(*b, 1);
  while (a_on && b_on) {
    const bool skip_a = a->skipping(), skip_b = b->skipping();
    const std::uint64_t steps = std::min(a->run_left(at_a_time), b->run_left(at_a_time));
    std::uint64_t taken;
    if (skip_a) {
      taken = skip_b ? lanes_detail::run_both<true, true>(*a, *b, work, steps)
                     : lanes_detail::run_both<true, false>(*a, *b, work, steps);
    } else {
      taken = skip_b ? lanes_detail::run_both<false, true>(*a, *b, work, steps)
                     : lanes_detail::run_both<false, false>(*a, *b, work, steps);
    }
    lanes_detail::account(*a, skip_a, taken);
    lanes_detail::account(*b, skip_b, taken);
    lanes_detail::take_cycle(*a, 0, work);
    lanes_detail::take_cycle(*b, 1, work);
    a_on = refill(*a, 0);
    b_on = refill(*b, 1);
  }
  // The lane left runs alone to the end of its orbits.
  lane<Real>* const last = a_on ? &*a : b_on ? &*b : nullptr;
  const int index = a_on ? 0 : 1;
  while (last != nullptr) {
    const bool skip = last->skipping();
    const std::uint64_t steps = last->run_left(at_a_time);
    const std::uint64_t taken = skip ? lanes_detail::run_one<true>(*last, index, work, steps)
                                     : lanes_detail::run_one<false>(*last, index, work, steps);
    lanes_detail::account(*last, skip, taken);
    lanes_detail::take_cycle(*last, index, work);
    if (!refill(*last, index)) break;
  }
}
