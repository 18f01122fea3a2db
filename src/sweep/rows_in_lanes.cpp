#include "sweep/rows_in_lanes.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "map/lanes.h"
#include "sweep/rows.h"
#include "text/whole_real.h"

namespace {

// The r values of the unit, handed to the lanes in order.
class unit_orbits {
 public:
  unit_orbits(const sweep_options& options, const shard_indices& indices, std::int64_t first,
              std::int64_t last)
      : options_(options), indices_(indices), next_(first), last_(last) {}

  // The next r's text and orbit, false when the unit has no more.
  bool take(std::string& r_text, lane_orbit<extended_real>& orbit) {
    if (next_ == last_) return false;
    r_text = options_.grid.text(indices_.at(next_++));
    orbit = {read_whole_real(r_text).value, options_.x0, static_cast<std::uint64_t>(options_.skip),
             static_cast<std::uint64_t>(options_.points)};
    return true;
  }

 private:
  const sweep_options& options_;
  const shard_indices& indices_;
  std::int64_t next_;
  std::int64_t last_;
};

// A run of a lane's points, stored one after the other.
struct value_sink {
  [[gnu::always_inline]] void point(extended_real x) { *next++ = x; }
  extended_real* next;
};

// The table: each r's rows go into a region of the block of their own, room
// for all of them, which the lane fills a few hundred values at a time; the
// regions are then moved together in order.
class table_work {
 public:
  static constexpr std::uint64_t points_at_a_time = 512;

  table_work(const sweep_options& options, unit_orbits& orbits, text_block& text)
      : options_(options), orbits_(orbits), text_(text) {
    for (lane_values& lane : lanes_) lane.values.resize(points_at_a_time);
  }

  bool next(int lane, lane_orbit<extended_real>& orbit) {
    std::string r_text;
    if (!orbits_.take(r_text, orbit)) return false;
    const std::string prefix = r_text + '\t' + options_.x0_text + '\t';
    const std::size_t start = regions_.empty() ? text_.size : regions_.back().end();
    const std::size_t room =
        rows_room(static_cast<std::size_t>(options_.points), prefix, options_.digits);
    regions_.push_back({prefix, start, 0, room});
    if (text_.room.size() < regions_.back().end()) text_.room.resize(regions_.back().end());
    lanes_[lane].region = regions_.size() - 1;
    lanes_[lane].first_row = 0;
    return true;
  }
  value_sink sink(int lane) { return {lanes_[lane].values.data()}; }
  void flush(int lane, const value_sink& s) {
    lane_values& l = lanes_[lane];
    const std::span<const extended_real> values(l.values.data(), s.next);
    region& rows = regions_[l.region];
    char* const first = text_.room.data() + rows.start + rows.size;
    const auto n = options_.skip + l.first_row;
    char* const last = write_rows(first, rows.prefix, n, values, options_.digits);
    rows.size += static_cast<std::size_t>(last - first);
    l.first_row += static_cast<std::int32_t>(values.size());
  }
  void done(int /*lane*/) {}

  // The regions' rows one after the other at the end of the block's text.
  void close() {
    for (const region& rows : regions_) {
      std::memmove(text_.room.data() + text_.size, text_.room.data() + rows.start, rows.size);
      text_.size += rows.size;
    }
  }

 private:
  struct region {
    std::string prefix;
    std::size_t start;
    std::size_t size;  // of the rows written so far
    std::size_t room;
    [[nodiscard]] std::size_t end() const { return start + room; }
  };
  struct lane_values {
    std::vector<extended_real> values;  // a run's
    std::size_t region = 0;
    std::int32_t first_row = 0;  // of the r's rows, the first the next run writes
  };

  const sweep_options& options_;
  unit_orbits& orbits_;
  text_block& text_;
  std::vector<region> regions_;
  lane_values lanes_[2];
};

// The measures: each lane holds its r's points whole, since the period
// compares points any distance apart, and hands them on once they are all
// there.
class measure_work {
 public:
  using measured_function =
      std::function<void(std::size_t, extended_real, std::span<const extended_real>)>;
  static constexpr std::uint64_t points_at_a_time = UINT64_MAX;

  measure_work(const sweep_options& options, unit_orbits& orbits, const measured_function& measured)
      : options_(options), orbits_(orbits), measured_(measured) {}

  bool next(int lane, lane_orbit<extended_real>& orbit) {
    lane_values& l = lanes_[lane];
    std::string r_text;
    if (!orbits_.take(r_text, orbit)) return false;
    // Room only for a lane that has an orbit: one r alone takes one orbit's.
    l.values.resize(static_cast<std::size_t>(options_.points));
    l.r = orbit.r;
    l.row = taken_++;
    l.count = 0;
    return true;
  }
  value_sink sink(int lane) {
    lane_values& l = lanes_[lane];
    return {l.values.data() + l.count};
  }
  void flush(int lane, const value_sink& s) {
    lane_values& l = lanes_[lane];
    l.count = static_cast<std::size_t>(s.next - l.values.data());
  }
  void done(int lane) {
    const lane_values& l = lanes_[lane];
    measured_(l.row, l.r, l.values);
  }

 private:
  struct lane_values {
    std::vector<extended_real> values;
    std::size_t count = 0;
    extended_real r{};
    std::size_t row = 0;
  };

  const sweep_options& options_;
  unit_orbits& orbits_;
  const measured_function& measured_;
  std::size_t taken_ = 0;
  lane_values lanes_[2];
};

}  // namespace

void append_rows_in_lanes(const sweep_options& options, const shard_indices& indices,
                          std::int64_t first, std::int64_t last, text_block& text) {
  unit_orbits orbits(options, indices, first, last);
  table_work work(options, orbits, text);
  iterate_in_two_lanes<extended_real>(work);
  work.close();
}

void measure_in_lanes(const sweep_options& options, const shard_indices& indices,
                      std::int64_t first, std::int64_t last,
                      const measure_work::measured_function& measured) {
  unit_orbits orbits(options, indices, first, last);
  measure_work work(options, orbits, measured);
  iterate_in_two_lanes<extended_real>(work);
}

std::string measure_rows_in_lanes(const sweep_options& options, const shard_indices& indices,
                                  std::int64_t first, std::int64_t last) {
  std::vector<std::string> rows(static_cast<std::size_t>(last - first));
  measure_in_lanes(options, indices, first, last,
                   [&](std::size_t k, extended_real r, std::span<const extended_real> points) {
                     rows[k] = measure_row(
                         options.grid.text(indices.at(first + static_cast<std::int64_t>(k))) +
                             '\t' + options.x0_text + '\t',
                         options.skip, r, points, options.digits);
                   });
  std::string all;
  for (const std::string& row : rows) all += row;
  return all;
}
