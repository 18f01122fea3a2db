#include "python/orbit_arrays.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "map/logistic_map.h"
#include "measure/measure.h"
#include "python/python_values.h"
#include "python/released_work.h"
#include "text/whole_real.h"

namespace py = pybind11;

namespace {

// The steps taken between two looks at the stop flag: well under a
// millisecond's work.
constexpr std::int64_t stretch = 1 << 14;

// values[k] = x(skip + k), a stretch at a time; false once stopped.
bool fill_orbit(const sweep_options& options, extended_real r, std::span<extended_real> values,
                const std::atomic<bool>& stopped) {
  std::optional<extended_real> x = iterate_logistic_map_unless_stopped(r, options.x0, options.skip, stopped, stretch);
  if (!x) return false;
  for (std::size_t done = 0; done < values.size(); done += stretch) {
    if (stopped) return false;
    x = fill_logistic_orbit(r, *x, values.subspan(done, std::min<std::size_t>(stretch, values.size() - done)));
  }
  return true;
}

// The same orbit written as numpy's longdouble into out, through a buffer of
// one stretch.
bool store_orbit(const sweep_options& options, extended_real r, long double* out,
                 std::vector<extended_real>& buffer, const std::atomic<bool>& stopped) {
  std::optional<extended_real> x = iterate_logistic_map_unless_stopped(r, options.x0, options.skip, stopped, stretch);
  if (!x) return false;
  const auto points = static_cast<std::size_t>(options.points);
  buffer.resize(std::min<std::size_t>(stretch, points));
  for (std::size_t done = 0; done < points;) {
    if (stopped) return false;
    const std::span<extended_real> values(buffer.data(), std::min(buffer.size(), points - done));
    x = fill_logistic_orbit(r, *x, values);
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
  for (std::int32_t i = 0; i < options.grid.size(); ++i) out[i] = numpy_longdouble(grid_r(options, i));
  return r;
}

// Runs each_r(i, stopped) for every index of the grid, spread over the
// sweep's threads, each taking the next index in order.
template <class each_r>
void for_each_r(const sweep_options& options, const each_r& work) {
  std::atomic<std::int32_t> next{0};
  const std::int32_t count = options.grid.size();
  run_without_gil(std::clamp(options.threads, 1, count), [&](std::atomic<bool>& stopped) {
    for (std::int32_t i = next++; i < count && !stopped; i = next++) work(i, stopped);
  });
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
  py::array_t<std::int32_t> period(count);
  py::array_t<std::int32_t> cycle(count);
  py::array_t<long double> multiplier(count);
  py::array_t<double> lyapunov(count);
  std::int32_t* const periods = period.mutable_data();
  std::int32_t* const cycles = cycle.mutable_data();
  long double* const multipliers = multiplier.mutable_data();
  double* const exponents = lyapunov.mutable_data();
  for_each_r(options, [&](std::int32_t i, const std::atomic<bool>& stopped) {
    // The whole orbit, since the period compares points any distance apart.
    thread_local std::vector<extended_real> points;
    points.resize(static_cast<std::size_t>(options.points));
    const extended_real r = grid_r(options, i);
    if (!fill_orbit(options, r, points, stopped)) return;
    const orbit_measures measures = measure_orbit(r, points);
    periods[i] = measures.period;
    cycles[i] = measures.cycle;
    multipliers[i] = numpy_longdouble(measures.multiplier);
    exponents[i] = measures.lyapunov;
  });

  const py::module_ numpy = py::module_::import("numpy");
  py::list fields;
  fields.append(py::make_tuple("r", numpy.attr("longdouble")));
  fields.append(py::make_tuple("period", numpy.attr("int32")));
  fields.append(py::make_tuple("cycle", numpy.attr("int32")));
  fields.append(py::make_tuple("multiplier", numpy.attr("longdouble")));
  fields.append(py::make_tuple("lyapunov", numpy.attr("float64")));
  py::array records = numpy.attr("empty")(count, py::arg("dtype") = fields);
  records[py::str("r")] = grid_values(options);
  records[py::str("period")] = period;
  records[py::str("cycle")] = cycle;
  records[py::str("multiplier")] = multiplier;
  records[py::str("lyapunov")] = lyapunov;
  return records;
}
