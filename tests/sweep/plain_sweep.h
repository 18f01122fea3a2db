// The sweep's output the plain way, the reference of its workers: each of
// the shard's r values in grid order, its orbit one step of the map after
// the other in the extended format from x0, every step of the skip taken,
// no period skip and no second orbit beside it; the rows, the measures or
// the counts then made from those points with the program's own writers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "extended/real.h"
#include "map/step.h"
#include "runtime/text_sink.h"
#include "sweep/density.h"
#include "sweep/options.h"
#include "sweep/rows.h"
#include "sweep/run.h"
#include "text/whole_real.h"

// The points x(skip), ..., x(skip + points - 1) of r from x0.
inline std::vector<extended_real> plain_orbit(extended_real r, extended_real x0,
                                              std::int64_t skip, std::int32_t points) {
  const logistic_step<extended_real> step(r);
  extended_real x = x0;
  for (std::int64_t n = 0; n < skip; ++n) x = step(x);
  std::vector<extended_real> values;
  for (std::int32_t k = 0; k < points; ++k) {
    values.push_back(x);
    x = step(x);
  }
  return values;
}

namespace plain_sweep_detail {

inline std::vector<std::int32_t> shard_grid_indices(const sweep_options& options) {
  std::vector<std::int32_t> indices;
  for (std::int32_t i = options.shard.index - 1; i < options.grid.size(); i += options.shard.count)
    indices.push_back(i);
  return indices;
}

inline std::string table_rows(const sweep_options& options, const std::string& prefix,
                              std::span<const extended_real> points) {
  std::string rows(rows_room(points.size(), prefix, options.digits), '\0');
  const char* const last = write_rows(rows.data(), prefix, options.skip, points, options.digits);
  rows.resize(static_cast<std::size_t>(last - rows.data()));
  return rows;
}

inline std::string density_text(const sweep_options& options,
                                const std::vector<std::int32_t>& indices) {
  const density_size size = *options.density;
  density_matrix matrix(size);
  for (const std::int32_t i : indices) {
    const extended_real r = read_whole_real(options.grid.text(i)).value;
    std::vector<std::uint64_t> counts(static_cast<std::size_t>(size.rows));
    for (const extended_real x : plain_orbit(r, options.x0, options.skip, options.points)) {
      const double narrowed = narrow_to_binary64(x);
      const auto row =
          options.window ? options.window->row(narrowed) : density_row(narrowed, size.rows);
      if (row) ++counts[static_cast<std::size_t>(*row)];
    }
    matrix.add(density_column(i, options.grid.size(), size.columns), counts);
  }
  std::string text;
  string_sink out(text);
  EXPECT_EQ(0, write_density(options, matrix, out));
  return text;
}

}  // namespace plain_sweep_detail

// The whole output of the sweep of options, the table, the measures or the
// density matrix.
inline std::string plain_sweep_output(const sweep_options& options) {
  const std::vector<std::int32_t> indices = plain_sweep_detail::shard_grid_indices(options);
  if (options.density) return plain_sweep_detail::density_text(options, indices);
  std::string text(options.measure ? sweep_measure_header : sweep_table_header);
  for (const std::int32_t i : indices) {
    const std::string r_text = options.grid.text(i);
    const extended_real r = read_whole_real(r_text).value;
    const std::vector<extended_real> points =
        plain_orbit(r, options.x0, options.skip, options.points);
    const std::string prefix = r_text + '\t' + options.x0_text + '\t';
    text += options.measure ? measure_row(prefix, options.skip, r, points, options.digits)
                            : plain_sweep_detail::table_rows(options, prefix, points);
  }
  return text;
}
