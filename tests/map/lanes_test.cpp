// Two orbits side by side against one at a time: every point of every orbit
// the same 80 bits as the loop's own x(skip) and the steps after it, in the
// processor's format and in the software one, whatever orbits share the
// lanes and in whichever order they come.  The orbits mix chaos, cycles
// reached within a long skip, a superstable fixed point, divergence to
// infinity, no skip and no points, in an odd number, so that one lane
// runs alone at the end.
#include "map/lanes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "extended/soft_extended.h"
#include "support/test_support.h"

namespace {

struct lanes_case {
  std::string_view r;
  std::string_view x0;
  std::int32_t skip;
  std::int32_t points;
};

constexpr lanes_case orbits[] = {
    {"3.9", "0.3", 5000, 37},          // chaotic
    {"3.2", "0.5", 1000000000, 6},     // period 2, reached early in the skip
    {"2", "0.5", 100, 5},              // superstable: x0 is the fixed point
    {"4.5", "0.3", 60, 9},             // leaves [0, 1] and goes to -infinity
    {"3.83", "0.5", 3000, 11},         // period 3
    {"-2.1", "0.5", 50, 4},            // diverges below
    {"3.99", "0.5", 0, 13},            // no skip
    {"3.7", "0.4", 7, 0},              // no points
    {"3.5699456", "0.3", 200000, 23},  // near the end of the doublings
};
constexpr std::uint64_t at_a_time = 5;

// Hands out the orbits from `first` on, round the table, and keeps what
// each lane gives.
template <class Real>
class recording_work {
 public:
  static constexpr std::uint64_t points_at_a_time = at_a_time;

  explicit recording_work(std::size_t first) : next_(first) {}

  bool next(int lane, lane_orbit<Real>& orbit) {
    if (handed_ == std::size(orbits)) return false;
    const std::size_t k = (next_ + handed_++) % std::size(orbits);
    const lanes_case& c = orbits[k];
    orbit = {as<Real>(extended_from_text(c.r)), as<Real>(extended_from_text(c.x0)),
             static_cast<std::uint64_t>(c.skip), static_cast<std::uint64_t>(c.points)};
    lane_orbit_[lane] = k;
    return true;
  }
  struct recording_sink {
    void point(Real x) {
      points->push_back(x);
      ++count;
    }
    std::vector<Real>* points;
    std::uint64_t count = 0;
  };
  recording_sink sink(int lane) { return {&points[lane_orbit_[lane]]}; }
  void flush(int /*lane*/, const recording_sink& s) { EXPECT_LE(s.count, at_a_time); }
  void done(int lane) { ++done_count[lane_orbit_[lane]]; }

  template <class To>
  static To as(extended_real x) {
    if constexpr (std::is_same_v<To, soft_extended>) {
      return soft_extended::from_fields(fields_of(x));
    } else {
      return x;
    }
  }

  std::vector<Real> points[std::size(orbits)];
  int done_count[std::size(orbits)] = {};

 private:
  std::size_t next_;
  std::size_t handed_ = 0;
  std::size_t lane_orbit_[2] = {};
};

template <class Real>
class TwoLanes : public testing::Test {};
using formats = testing::Types<extended_real, soft_extended>;
TYPED_TEST_SUITE(TwoLanes, formats);

TYPED_TEST(TwoLanes, GiveEachOrbitsPointsAsOneAtATime) {
  using Real = TypeParam;
  for (std::size_t first = 0; first != std::size(orbits); ++first) {
    recording_work<Real> work(first);
    iterate_in_two_lanes<Real>(work);
    for (std::size_t k = 0; k != std::size(orbits); ++k) {
      const lanes_case& c = orbits[k];
      SCOPED_TRACE(testing::Message() << "first orbit " << first << ", r = " << c.r);
      EXPECT_EQ(1, work.done_count[k]);
      const Real r = recording_work<Real>::template as<Real>(extended_from_text(c.r));
      Real x =
          iterate_map(r, recording_work<Real>::template as<Real>(extended_from_text(c.x0)), c.skip);
      const auto step = make_logistic_step(r);
      ASSERT_EQ(static_cast<std::size_t>(c.points), work.points[k].size());
      for (std::int32_t n = 0; n != c.points; ++n, x = step(x)) {
        EXPECT_TRUE(identical(x, work.points[k][static_cast<std::size_t>(n)]))
            << "x(" << c.skip + n << ") of x0 = " << c.x0;
      }
    }
  }
}

}  // namespace
