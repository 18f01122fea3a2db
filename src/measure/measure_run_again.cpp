#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "map/orbit.h"
#include "measure/attracting_cycle.h"
#include "measure/lyapunov_estimate.h"
#include "measure/measure.h"

namespace {

// What the scan has seen of the orbit x(0), x(1), ... so far: the
// floating-point cycle, once seen, and the last points.
class scan_state {
 public:
  scan_state(const extended_real& first, std::size_t count)
      : first_(first), count_(count), screen_(first) {}

  [[nodiscard]] const extended_real& first() const { return first_; }
  [[nodiscard]] std::size_t count() const { return count_; }
  [[nodiscard]] const period_screen& screen() const { return screen_; }
  [[nodiscard]] int cycle() const { return cycle_; }

  // x(n), one the screen let through or any when x(0) is not finite: a
  // point identical to x(0) is one the screen lets through.
  void look_at(std::size_t n, const extended_real& x) {
    if (cycle_ == 0 && n > 0 && identical_in_memory(x, first_)) cycle_ = static_cast<int>(n);
  }
  // The points seen, in order, from x(n) on, once looked at.  Only those
  // among the last of all are copied: copying every chunk and dropping all
  // but its end cost a tenth of a step a point.
  void keep(std::size_t n, std::span<const extended_real> points) {
    const std::size_t tail_from = count_ - std::min(count_, approach_tail_points);
    const std::size_t skipped = std::min(points.size(), tail_from - std::min(tail_from, n));
    tail_.insert(tail_.end(), points.begin() + static_cast<std::ptrdiff_t>(skipped), points.end());
  }
  [[nodiscard]] std::span<const extended_real> tail() const { return tail_; }

 private:
  extended_real first_;
  std::size_t count_;
  period_screen screen_;
  int cycle_ = 0;
  std::vector<extended_real> tail_;
};

// Each point of points, from x(n) on, looked at where it must be.
void look_at_each(scan_state& state, std::size_t n, std::span<const extended_real> points) {
  for (std::size_t i = state.screen().next_to_look_at(points, 0); i < points.size();
       i = state.screen().next_to_look_at(points, i + 1)) {
    state.look_at(n + i, points[i]);
  }
}

// Where the orbit repeats itself in all 80 bits: once x(m) is x(m - c),
// each later point is the one c before it, a step depending on nothing but
// the value before it.  Brent's search: x(m) against a reference point,
// which moves on to x(m) each time m has gone twice as far past it, so that
// the repetition is seen within a few turns of c of the orbit's reaching it.
class repetition {
 public:
  repetition(std::size_t n, const extended_real& x) : reference_(n), reference_point_(x) {}

  // Looks at x(m), the points in order from the reference's next on, until
  // the repetition is seen; from then on a turn of c points x(m), ... is
  // held, where c is at most most_points.
  void look_at(extended_real r, std::size_t m, const extended_real& x, std::size_t most_points) {
    if (seen_) return;
    if (identical_in_memory(x, reference_point_)) {
      seen_ = true;
      const std::size_t c = m - reference_;
      if (c > most_points) return;
      from_ = m;
      turn_.resize(c);
      logistic_orbit(r, x, 0).fill(turn_);
      return;
    }
    if (m - reference_ == step_) {
      reference_ = m;
      reference_point_ = x;
      step_ *= 2;
    }
  }
  // Whether the turn is held and every point from x(n) on is one of it.
  [[nodiscard]] bool covers(std::size_t n) const { return !turn_.empty() && n >= from_; }
  // The points from x(n) on, n covered.
  void copy(std::size_t n, std::span<extended_real> points) const {
    std::size_t slot = (n - from_) % turn_.size();
    for (std::size_t done = 0; done < points.size();) {
      const std::size_t taken = std::min(turn_.size() - slot, points.size() - done);
      std::copy_n(turn_.begin() + static_cast<std::ptrdiff_t>(slot), taken,
                  points.begin() + static_cast<std::ptrdiff_t>(done));
      done += taken;
      slot = 0;
    }
  }

 private:
  std::size_t reference_;
  extended_real reference_point_;
  std::size_t step_ = 1;
  bool seen_ = false;
  std::size_t from_ = 0;
  std::vector<extended_real> turn_;
};

// Whether x(k) and x(k + p) are a settled pair for every k + p < count, as
// attractor_period asks, from x(p) = at_p: x(k) from the held head where p
// fits in it (a ring of the last p points after that), else from the orbit
// run again beside.  When they are, the state has seen the orbit to its end.
// The sums are fed the points that follow on x(p), up to whole turns of p
// (floor(count / p) p points in all, which every divisor's turns reach);
// the points beyond them, fewer than p, are kept in rest.
//
// Once the orbit repeats itself with a turn of c points, as a settled cycle
// mostly does within a few turns, its pairs repeat too: when those from the
// repetition's start to c later have been checked, the rest of the orbit is
// copied from the turn, neither run on nor checked nor looked at again
// (each of its points is one already looked at).
bool periodic_from(extended_real r, const std::vector<extended_real>& head, std::size_t p,
                   const extended_real& at_p, scan_state& state, std::optional<chunked_sums>& sums,
                   std::vector<extended_real>& rest) {
  if (!settled_pair(state.first(), at_p)) return false;
  const bool ring = p <= head.size();
  std::vector<extended_real> last_p;
  if (ring) last_p.assign(head.begin(), head.begin() + static_cast<std::ptrdiff_t>(p));
  scan_state seen = state;
  // Without the ring the points beyond the turns are not at hand.
  std::optional<chunked_sums> turns = ring ? sums : std::nullopt;
  logistic_orbit later(r, at_p, 0);
  logistic_orbit earlier(r, state.first(), 0);
  std::vector<extended_real> later_points, earlier_points;
  // x(p) itself was seen before the call: a run starts one past it.
  later_points.resize(1);
  later.fill(later_points);
  if (!ring) {
    earlier_points.resize(1);
    earlier.fill(earlier_points);
  } else {
    last_p.front() = at_p;
  }
  // A turn held no longer than the head, nor than a chunk: at most 64 KiB
  // beside the head and the ring.
  repetition repeats(p, at_p);
  const std::size_t most_turn_points = std::min(head.size(), orbit_points::chunk_points);
  // Short runs first: most candidates fail within a few points.
  std::size_t run = 64;
  std::size_t slot = p == 1 ? 0 : 1;
  for (std::size_t k = 1; k + p < state.count();
       run = std::min(run * 2, orbit_points::chunk_points)) {
    // The pairs from the repetition's start to c later are checked once
    // the first of the run's pairs, x(k) with x(p + k), is past it.
    const bool copied = repeats.covers(k);
    // Once the runs are long, or the points copies, they end where the
    // sums' chunks end, so that the sums need no copy of their own.
    const std::size_t wanted = turns && (copied || run == orbit_points::chunk_points)
                                   ? orbit_points::chunk_points - turns->pending()
                                   : run;
    later_points.resize(std::min(wanted, state.count() - p - k));
    if (copied) {
      repeats.copy(p + k, later_points);
    } else {
      later.fill(later_points);
      if (!ring) {
        earlier_points.resize(later_points.size());
        earlier.fill(earlier_points);
      }
      for (std::size_t i = 0; i < later_points.size(); ++i) {
        const extended_real& x = later_points[i];
        if (ring) {
          if (!settled_pair(last_p[slot], x)) return false;
          last_p[slot] = x;
          slot = slot + 1 == p ? 0 : slot + 1;
        } else if (!settled_pair(earlier_points[i], x)) {
          return false;
        }
        repeats.look_at(r, p + k + i, x, most_turn_points);
      }
      look_at_each(seen, p + k, later_points);
    }
    seen.keep(p + k, later_points);
    if (turns) {
      const std::size_t turns_end = state.count() / p * p;
      const std::size_t fed = std::min(later_points.size(), turns_end - std::min(turns_end, p + k));
      turns->feed(std::span(later_points).first(fed));
    }
    k += later_points.size();
  }
  state = std::move(seen);
  sums = std::move(turns);
  rest.clear();
  if (sums) {
    const std::size_t rest_from = state.count() / p * p;
    rest.resize(state.count() - rest_from);
    if (repeats.covers(rest_from)) {
      repeats.copy(rest_from, rest);
    } else {
      // The last p points, in order, of which the rest is the end.
      std::vector<extended_real> last(last_p.begin() + static_cast<std::ptrdiff_t>(slot),
                                      last_p.end());
      last.insert(last.end(), last_p.begin(), last_p.begin() + static_cast<std::ptrdiff_t>(slot));
      std::copy(last.end() - static_cast<std::ptrdiff_t>(rest.size()), last.end(), rest.begin());
    }
  }
  return true;
}

}  // namespace

orbit_scan scan_orbit(extended_real r, extended_real first, std::size_t count,
                      std::size_t head_points) {
  const orbit_points points(r, first, count);
  scan_state state(first, count);
  std::vector<extended_real> head;
  head.reserve(std::min(count, head_points));
  int candidate = 0;
  chunked_sums sums;
  std::optional<chunked_sums> turn_sums;
  std::vector<extended_real> rest;
  std::size_t n = 0;  // of the chunk's first point
  points.for_each_chunk([&](std::span<const extended_real> chunk) {
    const std::size_t room = std::min(head_points - head.size(), chunk.size());
    head.insert(head.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(room));
    std::size_t kept = 0;
    for (std::size_t i = state.screen().next_to_look_at(chunk, 0); i < chunk.size();
         i = state.screen().next_to_look_at(chunk, i + 1)) {
      const extended_real& x = chunk[i];
      state.look_at(n + i, x);
      if (n + i == 0 || n + i > count / 2 || !state.screen().may_return(x)) continue;
      state.keep(n + kept, chunk.subspan(kept, i + 1 - kept));
      kept = i + 1;
      turn_sums = sums;
      turn_sums->feed(chunk.first(std::min(i + 1, count / (n + i) * (n + i) - n)));
      if (periodic_from(r, head, n + i, x, state, turn_sums, rest)) {
        candidate = static_cast<int>(n + i);
        return false;
      }
    }
    state.keep(n + kept, chunk.subspan(kept));
    sums.feed(chunk);
    n += chunk.size();
    return true;
  });
  const std::span<const extended_real> tail = state.tail();
  if (candidate == 0) turn_sums = sums;
  return {candidate, state.cycle(), std::vector<extended_real>(tail.begin(), tail.end()),
          std::move(turn_sums), std::move(rest)};
}

orbit_measures measure_orbit_run_again(extended_real r, extended_real first, std::size_t count,
                                       std::size_t head_points) {
  const orbit_scan scan = scan_orbit(r, first, count, head_points);
  const attracting_cycle cycle = cycle_from_candidate(r, scan.period, scan.tail);
  const std::size_t exponent_count =
      cycle.period > 0
          ? count / static_cast<std::size_t>(cycle.period) * static_cast<std::size_t>(cycle.period)
          : count;
  // Over all the points, the exponent's fast estimate is the scan's.
  std::optional<lyapunov_estimate> fast;
  const std::size_t fed = count - scan.rest.size();
  if (scan.turns && exponent_count >= fed) {
    chunked_sums sums = *scan.turns;
    sums.feed(std::span(scan.rest).first(exponent_count - fed));
    fast = sums.finished().estimate(r, exponent_count);
  }
  return {cycle.period,
          scan.cycle,
          cycle.multiplier,
          r,
          orbit_points(r, first, count).first(exponent_count),
          fast};
}
