// The count matrix of --density, for dense grids where dots would merge into
// a blot: how many points fall into each cell of COLUMNS values of r by ROWS
// values of x(n), written for gnuplot's "matrix with image".
//
// r index i of K goes to column floor(i COLUMNS / K); x(n), narrowed to
// binary64 as the table shows it, to row floor(x ROWS) when 0 <= x < 1 and to
// the top row when x = 1; other values (NaN, infinities, outside [0, 1]) are
// not counted.  Both are computed exactly in integers, so every platform
// counts alike.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sweep_options.h"
#include "text_sink.h"

std::optional<std::int32_t> density_row(double x, std::int32_t rows);

std::int32_t density_column(std::int32_t r_index, std::int32_t r_count, std::int32_t columns);

// The line before the counts, a gnuplot comment.
std::string density_header(density_size size, std::string_view from, std::string_view to);

// Counts that any number of threads add to; the sums do not depend on the order.
class density_matrix {
 public:
  explicit density_matrix(density_size size);
  // Adds one column's counts, size.rows of them, the first for x near 0.
  void add(std::int32_t column, std::span<const std::uint64_t> counts);
  // The rows of counts, the first for x near 0 (the bottom of the picture),
  // each a line of size.columns counts separated by single spaces.  0 or the
  // error number of the first write that failed.
  int write(text_sink& out) const;

 private:
  density_size size_;
  std::mutex mutex_;
  std::vector<std::uint64_t> counts_;  // column after column
};
