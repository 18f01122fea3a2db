/*
 * Counts the points of a sweep into a matrix stored column by column, then copies it into a numpy
 * array stored row by row, narrowing each count to 32 bits.
 */
#include "python/density_array.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "python/released_work.h"
#include "sweep/density.h"
#include "sweep/run.h"

namespace py = pybind11;

py::array density_array(const sweep_options& options) {
  // options.density must hold a value here.
  const density_size size = *options.density;
  density_matrix matrix(size);
  // count_density spreads the work over its own threads.
  run_without_gil(1, [&](std::atomic<bool>& stopped) { count_density(options, matrix, stopped); });

  const auto rows = static_cast<std::size_t>(size.rows);
  const auto columns = static_cast<std::size_t>(size.columns);
  // Made only after the counting, when the GIL is held again, as making a numpy array needs it.
  py::array_t<std::uint32_t> counts({rows, columns});
  auto out = counts.mutable_unchecked<2>();
  const auto column_major = matrix.counts();
  for (std::size_t column = 0; column < columns; ++column) {
    for (std::size_t row = 0; row < rows; ++row) {
      // Steps over whole columns: with 800 rows, column 2, row 5 is entry 2 * 800 + 5 = 1605.
      const std::uint64_t count = column_major[column * rows + row];
      // Tested before the cast, which would wrap silently: 4294967296 would become 0.
      if (count > std::numeric_limits<std::uint32_t>::max()) {
        throw std::overflow_error("density: " + std::to_string(count) +
                                  " points in one cell, more than a uint32 counts");
      }
      out(static_cast<py::ssize_t>(row), static_cast<py::ssize_t>(column)) =
          static_cast<std::uint32_t>(count);
    }
  }
  return counts;
}
