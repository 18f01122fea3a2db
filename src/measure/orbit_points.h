// The points of an orbit in order, handed out in chunks: either held in
// memory, or run again from the first of them, so that a measure of a long
// orbit needs room for one chunk only.  The orbit is deterministic: running
// it again gives every point bit for bit.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

#include "extended/real.h"
#include "map/orbit.h"

class orbit_points {
 public:
  // A multiple of the exponent's blocks of factors, so that its products
  // see the same blocks however the points arrive.
  static constexpr std::size_t chunk_points = std::size_t{1} << 12;

  explicit orbit_points(std::span<const extended_real> held)
      : held_(held), count_(held.size()), run_again_(false) {}
  // The count points of the orbit of r from first on, run again on each visit.
  orbit_points(extended_real r, extended_real first, std::size_t count)
      : r_(r), first_(first), count_(count), run_again_(true) {}

  [[nodiscard]] std::size_t size() const { return count_; }
  [[nodiscard]] bool empty() const { return count_ == 0; }

  // The first count of the points.
  [[nodiscard]] orbit_points first(std::size_t count) const {
    orbit_points points = *this;
    points.count_ = std::min(count, count_);
    if (!run_again_) points.held_ = held_.first(points.count_);
    return points;
  }

  // visit(chunk) for consecutive chunks of the points, each chunk_points
  // long but the last (a held orbit comes as one chunk), until visit
  // returns false.
  template <class Visit>
  void for_each_chunk(Visit visit) const {
    if (!run_again_) {
      if (!held_.empty()) visit(held_);
      return;
    }
    std::vector<extended_real> chunk(std::min(chunk_points, count_));
    logistic_orbit orbit(r_, first_, 0);
    for (std::size_t done = 0; done < count_; done += chunk.size()) {
      const std::span<extended_real> part =
          std::span(chunk).first(std::min(chunk.size(), count_ - done));
      orbit.fill(part);
      if (!visit(std::span<const extended_real>(part))) return;
    }
  }

  // visit(x) for each point in turn, until visit returns false.
  template <class Visit>
  void for_each(Visit visit) const {
    for_each_chunk([&](std::span<const extended_real> chunk) {
      return std::all_of(chunk.begin(), chunk.end(),
                         [&](const extended_real& x) { return visit(x); });
    });
  }

 private:
  std::span<const extended_real> held_;
  extended_real r_{};
  extended_real first_{};
  std::size_t count_;
  bool run_again_;
};
