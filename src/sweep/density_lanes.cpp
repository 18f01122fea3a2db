#include "sweep/density_lanes.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <vector>

#include "map/lanes.h"
#include "sweep/density_window.h"
#include "text/whole_real.h"

namespace {

// Each lane counts into a column of its own, added to the matrix when the
// lane moves on to another column; the sums do not depend on the order.
//
// On the x87 each point is counted as it comes, beside the steps: its
// narrowing and its row are integer work that the steps' chains leave room
// for.  The software format's narrowing is a call, around which the loop
// would keep both orbits in memory: there a run's points are stored, a few
// hundred at a time, and counted after it (the chaotic frame on x86-64 took
// 0.75 times the time of one orbit at a time so, 1.35 times with its points
// counted in the loop).
constexpr bool count_in_the_loop = std::is_same_v<extended_real, long double>;

template <class RowOf>
class density_work {
 public:
  static constexpr std::uint64_t points_at_a_time = count_in_the_loop ? UINT64_MAX : 512;

  density_work(const sweep_options& options, const shard_indices& indices,
               position_counter& positions, const std::atomic<bool>& stopped,
               density_columns& matrix, RowOf row_of)
      : options_(options),
        indices_(indices),
        positions_(positions),
        stopped_(stopped),
        matrix_(matrix),
        row_of_(row_of) {
    for (column_counts& lane : lanes_) {
      lane.counts.assign(static_cast<std::size_t>(options.density->rows), 0);
      if constexpr (!count_in_the_loop) lane.values.resize(points_at_a_time);
    }
  }
  density_work(const density_work&) = delete;
  density_work& operator=(const density_work&) = delete;
  ~density_work() {
    for (column_counts& lane : lanes_) add(lane);
  }

  bool next(int lane, lane_orbit<extended_real>& orbit) {
    if (stopped_) return false;
    const std::int64_t position = positions_.take();
    if (position < 0) return false;
    const std::int32_t i = indices_.at(position);
    const std::int32_t column = density_column(i, options_.grid.size(), options_.density->columns);
    column_counts& counts = lanes_[lane];
    if (column != counts.column) {
      add(counts);
      counts.column = column;
    }
    orbit = {read_whole_real(options_.grid.text(i)).value, options_.x0,
             static_cast<std::uint64_t>(options_.skip),
             static_cast<std::uint64_t>(options_.points)};
    return true;
  }
  // A run's counts go straight to the lane's column, through a pointer the
  // loop keeps in a register.
  struct counting_sink {
    [[gnu::always_inline]] void point(extended_real x) { count(counts, row_of, x); }
    [[gnu::always_inline]] void points(extended_real x, const counting_sink& other,
                                       extended_real y) {
      row_of.count_two(counts, narrow_to_binary64(x), other.counts, narrow_to_binary64(y));
    }
    std::uint64_t* counts;
    RowOf row_of;
  };
  // Or its points, stored for the flush.
  struct storing_sink {
    [[gnu::always_inline]] void point(extended_real x) { *next++ = x; }
    extended_real* next;
  };
  using lane_sink = std::conditional_t<count_in_the_loop, counting_sink, storing_sink>;

  lane_sink sink(int lane) {
    if constexpr (count_in_the_loop) {
      return {lanes_[lane].counts.data(), row_of_};
    } else {
      return {lanes_[lane].values.data()};
    }
  }
  void flush(int lane, const lane_sink& s) {
    if constexpr (!count_in_the_loop) {
      column_counts& l = lanes_[lane];
      for (const extended_real* x = l.values.data(); x != s.next; ++x) {
        count(l.counts.data(), row_of_, *x);
      }
    }
  }
  void done(int /*lane*/) {}
  void cycle_point(int lane, extended_real x, std::uint64_t times) {
    if (const auto row = row_of_(narrow_to_binary64(x))) {
      lanes_[lane].counts[static_cast<std::size_t>(*row)] += times;
    }
  }

 private:
  [[gnu::always_inline]] static void count(std::uint64_t* counts, const RowOf& row_of,
                                           extended_real x) {
    row_of.count(counts, narrow_to_binary64(x));
  }

  struct column_counts {
    std::int32_t column = -1;
    std::vector<std::uint64_t> counts;
    std::vector<extended_real> values;  // a run's points, where they are counted after it
  };
  void add(column_counts& lane) {
    if (lane.column >= 0) matrix_.add(lane.column, lane.counts);
    std::fill(lane.counts.begin(), lane.counts.end(), 0);
  }

  const sweep_options& options_;
  const shard_indices& indices_;
  position_counter& positions_;
  const std::atomic<bool>& stopped_;
  density_columns& matrix_;
  RowOf row_of_;
  column_counts lanes_[2];
};

template <class RowOf>
void count_with(const sweep_options& options, const shard_indices& indices,
                position_counter& positions, const std::atomic<bool>& stopped,
                density_columns& matrix, RowOf row_of) {
  density_work<RowOf> work(options, indices, positions, stopped, matrix, row_of);
  iterate_in_two_lanes<extended_real>(work);
}

// The rows of a window of x (density_window.h), counted as density_rows counts.
class window_rows {
 public:
  explicit window_rows(const density_window& window) : window_(window) {}
  [[gnu::always_inline]] void count(std::uint64_t* counts, double x) const {
    if (const auto row = window_.row(x)) ++counts[static_cast<std::size_t>(*row)];
  }
  [[gnu::always_inline]] void count_two(std::uint64_t* counts_x, double x, std::uint64_t* counts_y,
                                        double y) const {
    count(counts_x, x);
    count(counts_y, y);
  }
  [[nodiscard]] std::optional<std::int32_t> operator()(double x) const { return window_.row(x); }

 private:
  const density_window& window_;
};

}  // namespace

void count_points_in_lanes(const sweep_options& options, const shard_indices& indices,
                           position_counter& positions, const std::atomic<bool>& stopped,
                           density_columns& matrix) {
  if (options.window) {
    count_with(options, indices, positions, stopped, matrix, window_rows(*options.window));
  } else {
    count_with(options, indices, positions, stopped, matrix, density_rows(options.density->rows));
  }
}
