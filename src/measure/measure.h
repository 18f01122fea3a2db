// What an orbit says about its r: the period and multiplier of the
// attracting cycle it approaches, the length of its floating-point cycle and
// its Lyapunov exponent, each the same on every platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "extended/real.h"
#include "measure/lyapunov_estimate.h"
#include "measure/orbit_points.h"

struct orbit_measures {
  // The least period of the attracting cycle the orbit approaches, as
  // approached_cycle finds it; 0 when there is none.
  int period;
  // As cycle_length gives it.
  int cycle;
  // The product of r (1 - 2 x) over the refined cycle; NaN when period is 0.
  extended_real multiplier;
  // The r and the points of the exponent, as lyapunov_points gives them.
  extended_real r;
  orbit_points exponent_points;
  // The exponent's fast estimate over them, where a pass already took it.
  std::optional<lyapunov_estimate> fast_exponent = std::nullopt;

  // The exact mean of ln |r (1 - 2 x(k))| over the exponent's points,
  // rounded to binary64: -inf when r is 0 or a point is exactly 1/2, NaN
  // when r or a point is not finite or there are no points.
  [[nodiscard]] double lyapunov() const;
  // The same mean as lyapunov_text writes it, to digits digits (0 for six).
  [[nodiscard]] std::string lyapunov_text(int digits) const;
  // The multiplier to digits significant digits (0 for six).
  [[nodiscard]] std::string multiplier_text(int digits) const;
};

// The least p, 1 <= p <= M/2, with |x(k + p) - x(k)| <= 2^-40 max(1,
// |x(k)|, |x(k + p)|) for every k from 0 to M - p - 1; 0 when there is
// none: the candidate period of an orbit that has settled on its cycle.
int attractor_period(std::span<const extended_real> points);

// The period's two tests, for a scan that does not hold the points.  The
// screen turns away, from its key alone, every x(p) too far from x(0) to
// begin a period p.
class period_screen {
 public:
  explicit period_screen(const extended_real& first);
  // False for every x when x(0) is not finite.  One unsigned comparison of
  // the key's distance above the low bound: a chaotic orbit falls on either
  // side of x(0) at random, and a branch on each side was mispredicted
  // about every other point.
  [[nodiscard]] bool may_return(const extended_real& x) const {
    const auto key = static_cast<std::uint64_t>(order_key(fields_in_memory(x)));
    return key - low_ <= width_;
  }
  [[nodiscard]] bool finite() const { return finite_; }
  // The index of the first of points from `from` on that a scan must look
  // at, one the screen lets through or any when x(0) is not finite;
  // points.size() when there is none.  The bounds stay in registers across
  // the points a chaotic orbit mostly has turned away.
  [[nodiscard]] std::size_t next_to_look_at(std::span<const extended_real> points,
                                            std::size_t from) const {
    if (!finite_) return from;
    const std::uint64_t low = low_, width = width_;
    while (from < points.size() &&
           static_cast<std::uint64_t>(order_key(fields_in_memory(points[from]))) - low > width) {
      ++from;
    }
    return from;
  }

  // A key that orders finite values as they are ordered, from their sign,
  // exponent and leading 48 significand bits: a value within the tolerance
  // of another has a key within the keys of bounds around it.
  static std::int64_t order_key(const extended_fields& f) {
    const auto magnitude =
        static_cast<std::int64_t>(std::uint64_t{f.biased_exponent} << 48 | f.significand >> 16);
    return f.negative ? -magnitude : magnitude;
  }

 private:
  bool finite_ = false;
  // No key is the least 64-bit integer: not finite, no x is let through.
  std::uint64_t low_ = std::uint64_t{1} << 63;
  std::uint64_t width_ = 0;
};
// x(k) and x(k + p) as close as a period p needs them.
bool settled_pair(const extended_real& a, const extended_real& b);
// The least p, 1 <= p < M, with x(p) identical to x(0) in all 80 bits; 0
// when there is none.
int cycle_length(std::span<const extended_real> points);

// The points the exponent is the mean over: whole turns of the cycle, the
// first floor(M / period) period of them, when period > 0; all M otherwise,
// so that a periodic attractor's exponent does not depend on where the
// points stop.
std::span<const extended_real> lyapunov_points(std::span<const extended_real> points, int period);

// The measures of the M points of the orbit of r: points[k] = x(N + k),
// fewer than 2^32 of them, which must outlive the measures.
orbit_measures measure_orbit(extended_real r, std::span<const extended_real> points);

// The points of an orbit a scan without them keeps from its start: a
// candidate period up to this many is checked against them, a longer one
// against the orbit run again beside it.
inline constexpr std::size_t held_head_points = std::size_t{1} << 16;

// What one pass over an orbit of count points from x(N) = first finds
// without holding it: attractor_period and cycle_length of its points, and
// its last min(count, approach_tail_points) points.
struct orbit_scan {
  int period;
  int cycle;
  std::vector<extended_real> tail;
  // The exponent's fast sums over the first count - rest.size() points,
  // where the pass took them (over all, or whole turns of the candidate
  // period), and the points after those.
  std::optional<chunked_sums> turns;
  std::vector<extended_real> rest;
};
orbit_scan scan_orbit(extended_real r, extended_real first, std::size_t count,
                      std::size_t head_points = held_head_points);

// The same measures of the count points of the orbit of r from x(N) =
// first, in memory independent of count: the orbit is run again for each
// pass the measures need, rather than held.
orbit_measures measure_orbit_run_again(extended_real r, extended_real first, std::size_t count,
                                       std::size_t head_points = held_head_points);
