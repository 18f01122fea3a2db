/*
 * Keeps an orbit as r and the one point due next: construction runs the skip up to that point, and
 * each fill writes from it and moves it on.
 */
#include "map/orbit.h"

#include <algorithm>
#include <cstddef>

#include "map/logistic_map.h"
#include "map/loop.h"

logistic_orbit::logistic_orbit(extended_real r, extended_real x0, std::int64_t skip)
    : r_(r), next_(iterate_logistic_map(r, x0, skip)) {}

std::optional<logistic_orbit> logistic_orbit::unless_stopped(extended_real r, extended_real x0,
                                                             std::int64_t skip,
                                                             const std::atomic<bool>& stopped) {
  // The loop first looks after 65536 steps, so a shorter skip would miss a flag already set.
  if (stopped) return std::nullopt;
  const std::optional<extended_real> first = iterate_map_unless(
      r, x0, skip, [&stopped] { return stopped.load(std::memory_order_relaxed); },
      steps_between_looks);
  if (!first) return std::nullopt;
  // The tag picks the constructor that takes the point as it is, without iterating again.
  return logistic_orbit(r, *first, after_skip{});
}

void logistic_orbit::fill(std::span<extended_real> values) {
  next_ = fill_logistic_orbit(r_, next_, values);
}

bool logistic_orbit::fill_unless_stopped(std::span<extended_real> values,
                                         const std::atomic<bool>& stopped) {
  for (std::size_t done = 0; done < values.size(); done += steps_between_looks) {
    // Runs already written have moved next_ on.
    if (stopped) return false;
    // 100000 values go as 65536, then 34464.
    fill(values.subspan(done, std::min<std::size_t>(steps_between_looks, values.size() - done)));
  }
  // A stop during the last run also gives false, though every value is written.
  return !stopped;
}
