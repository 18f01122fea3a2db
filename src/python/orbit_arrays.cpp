#include "python/orbit_arrays.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "map/orbit.h"
#include "measure/measure.h"
#include "python/python_values.h"
#include "python/released_work.h"
#include "sweep/positions.h"
#include "sweep/rows_in_lanes.h"
#include "text/whole_real.h"

namespace py = pybind11;

namespace {

// values[k] = x(skip + k); false once stopped.
bool fill_orbit(const sweep_options& options, extended_real r, std::span<extended_real> values,
                const std::atomic<bool>& stopped) {
  std::optional<logistic_orbit> orbit =
      logistic_orbit::unless_stopped(r, options.x0, options.skip, stopped);
  return orbit && orbit->fill_unless_stopped(values, stopped);
}

// The same orbit written as numpy's longdouble into out, through a buffer of
// one run of points between looks.
bool store_orbit(const sweep_options& options, extended_real r, long double* out,
                 std::vector<extended_real>& buffer, const std::atomic<bool>& stopped) {
  std::optional<logistic_orbit> orbit =
      logistic_orbit::unless_stopped(r, options.x0, options.skip, stopped);
  if (!orbit) return false;
  const auto points = static_cast<std::size_t>(options.points);
  buffer.resize(std::min<std::size_t>(logistic_orbit::steps_between_looks, points));
  for (std::size_t done = 0; done < points;) {
    const std::span<extended_real> values(buffer.data(), std::min(buffer.size(), points - done));
    if (!orbit->fill_unless_stopped(values, stopped)) return false;
    out = std::transform(values.begin(), values.end(), out, numpy_longdouble);
    done += values.size();
  }
  return true;
}

extended_real grid_r(const sweep_options& options, std::int32_t i) {
  return read_whole_real(options.grid.text(i)).value;
}

py::array_t<long double> grid_values(const sweep_options& options) {
  py::array_t<long double> r(options.grid.size());
  long double* const out = r.mutable_data();
  for (std::int32_t i = 0; i < options.grid.size(); ++i)
    out[i] = numpy_longdouble(grid_r(options, i));
  return r;
}

// Runs work(i, stopped) for every index from 0 to count - 1, spread over the
// sweep's threads, each taking the next index in order.
template <class Work>
void for_each_index(const sweep_options& options, std::int32_t count, const Work& work) {
  std::atomic<std::int32_t> next{0};
  run_without_gil(std::clamp(options.threads, 1, count), [&](std::atomic<bool>& stopped) {
    for (std::int32_t i = next++; i < count && !stopped; i = next++) work(i, stopped);
  });
}

template <class Work>
void for_each_r(const sweep_options& options, const Work& work) {
  for_each_index(options, options.grid.size(), work);
}

// The r values measured together, side by side in the lanes, between two
// looks at Ctrl-C.
constexpr std::int32_t r_per_unit = 8;

// A unit's steps few enough (2^24, under a tenth of a second) that looking
// at Ctrl-C only between units still stops the work at once; longer orbits
// are taken one at a time, their skips and points stoppable.
bool short_enough_for_lanes(const sweep_options& options) {
  constexpr std::uint64_t most_steps = std::uint64_t{1} << 24;
  const auto steps =
      static_cast<std::uint64_t>(options.skip) + static_cast<std::uint64_t>(options.points);
  return steps <= most_steps / r_per_unit;
}

}  // namespace

py::array orbit_array(const sweep_options& options) {
  py::array_t<long double> x(options.points);
  long double* const out = x.mutable_data();
  run_without_gil(1, [&](std::atomic<bool>& stopped) {
    std::vector<extended_real> buffer;
    store_orbit(options, grid_r(options, 0), out, buffer, stopped);
  });
  return x;
}

py::tuple sweep_arrays(const sweep_options& options) {
  const auto points = static_cast<std::size_t>(options.points);
  py::array_t<long double> x({static_cast<std::size_t>(options.grid.size()), points});
  long double* const out = x.mutable_data();
  for_each_r(options, [&](std::int32_t i, const std::atomic<bool>& stopped) {
    // One buffer a thread, kept from one r to the next.
    thread_local std::vector<extended_real> buffer;
    store_orbit(options, grid_r(options, i), out + static_cast<std::size_t>(i) * points, buffer,
                stopped);
  });
  return py::make_tuple(grid_values(options), std::move(x));
}

py::array measure_array(const sweep_options& options) {
  const py::ssize_t count = options.grid.size();
  // Each r as its orbit took it, on the threads: read again from its text
  // after them, the grid would be a part of the work no thread shares.
  py::array_t<long double> r_values(count);
  long double* const rs = r_values.mutable_data();
  py::array_t<std::int32_t> period(count);
  py::array_t<std::int32_t> cycle(count);
  py::array_t<long double> multiplier(count);
  py::array_t<double> lyapunov(count);
  std::int32_t* const periods = period.mutable_data();
  std::int32_t* const cycles = cycle.mutable_data();
  long double* const multipliers = multiplier.mutable_data();
  double* const exponents = lyapunov.mutable_data();
  const auto record = [&](std::int32_t i, extended_real r, std::span<const extended_real> points) {
    const orbit_measures measures = measure_orbit(r, points);
    rs[i] = numpy_longdouble(r);
    periods[i] = measures.period;
    cycles[i] = measures.cycle;
    multipliers[i] = numpy_longdouble(measures.multiplier);
    exponents[i] = measures.lyapunov();
  };
  if (short_enough_for_lanes(options)) {
    // Units of r values, their orbits two side by side as the sweep runs them.
    const shard_indices indices(options.grid.size(), sweep_shard{});
    const std::int32_t units = (options.grid.size() + r_per_unit - 1) / r_per_unit;
    for_each_index(options, units, [&](std::int32_t unit, const std::atomic<bool>&) {
      const std::int32_t first = unit * r_per_unit;
      const std::int32_t last = std::min(first + r_per_unit, options.grid.size());
      measure_in_lanes(options, indices, first, last,
                       [&](std::size_t k, extended_real r, std::span<const extended_real> points) {
                         record(first + static_cast<std::int32_t>(k), r, points);
                       });
    });
  } else {
    for_each_index(options, options.grid.size(),
                   [&](std::int32_t i, const std::atomic<bool>& stopped) {
                     // The whole orbit, since the period compares points any distance apart.
                     thread_local std::vector<extended_real> points;
                     points.resize(static_cast<std::size_t>(options.points));
                     const extended_real r = grid_r(options, i);
                     if (fill_orbit(options, r, points, stopped)) record(i, r, points);
                   });
  }

  const py::module_ numpy = py::module_::import("numpy");
  py::list fields;
  fields.append(py::make_tuple("r", numpy.attr("longdouble")));
  fields.append(py::make_tuple("period", numpy.attr("int32")));
  fields.append(py::make_tuple("cycle", numpy.attr("int32")));
  fields.append(py::make_tuple("multiplier", numpy.attr("longdouble")));
  fields.append(py::make_tuple("lyapunov", numpy.attr("float64")));
  py::array records = numpy.attr("empty")(count, py::arg("dtype") = fields);
  records[py::str("r")] = r_values;
  records[py::str("period")] = period;
  records[py::str("cycle")] = cycle;
  records[py::str("multiplier")] = multiplier;
  records[py::str("lyapunov")] = lyapunov;
  return records;
}
