/*
 * Maps indices of r to columns, sums the columns' counts and prints the sums as text. Workers add
 * whole columns under the mutex, while write reads the cells without it, so the adding must be
 * over before write is called. Cells are stored column after column but written row by row.
 */
#include "sweep/density.h"

#include <charconv>

std::int32_t density_column(std::int32_t r_index, std::int32_t r_count, std::int32_t columns) {
  // The product is taken in 64 bits, as two int32 factors can overflow 32. Index 7 of 10 with 4
  // columns gives 28 / 10 = 2.
  return static_cast<std::int32_t>(std::int64_t{r_index} * columns / r_count);
}

std::string density_header(density_size size, std::string_view from, std::string_view to,
                           std::string_view x_from, std::string_view x_to) {
  return "# density: " + std::to_string(size.columns) + " columns of r from " + std::string(from) +
         " to " + std::string(to) + ", " + std::to_string(size.rows) + " rows of x(n) from " +
         std::string(x_from) + " to " + std::string(x_to) + "\n";
}

density_matrix::density_matrix(density_size size)
    : size_(size),
      counts_(static_cast<std::size_t>(size.columns) * static_cast<std::size_t>(size.rows)) {}

void density_matrix::add(std::int32_t column, std::span<const std::uint64_t> counts) {
  const std::lock_guard lock(mutex_);
  std::uint64_t* const target =
      counts_.data() + static_cast<std::size_t>(column) * static_cast<std::size_t>(size_.rows);
  for (std::size_t row = 0; row < counts.size(); ++row) target[row] += counts[row];
}

int density_matrix::write(text_sink& out) const {
  // A count at a time into a block of text, which goes out when nearly full.
  constexpr std::size_t block_size = std::size_t{1} << 16;
  constexpr std::size_t longest_count = 20;  // 2^64 - 1 has 20 digits
  // A count started just below block_size still has room for its 20 digits and the separator, so
  // to_chars cannot run out of space.
  std::string block(block_size + longest_count + 1, '\0');
  char* const first = block.data();
  char* const last = first + block.size();
  char* p = first;
  const auto send = [&]() {
    const int error = out.write({first, static_cast<std::size_t>(p - first)});
    p = first;
    return error;
  };
  const auto rows = static_cast<std::size_t>(size_.rows);
  const auto columns = static_cast<std::size_t>(size_.columns);
  for (std::size_t row = 0; row < rows; ++row) {
    for (std::size_t column = 0; column < columns; ++column) {
      if (p - first >= static_cast<std::ptrdiff_t>(block_size)) {
        if (const int error = send(); error != 0) return error;
      }
      p = std::to_chars(p, last, counts_[column * rows + row]).ptr;
      *p++ = column + 1 == columns ? '\n' : ' ';
    }
  }
  // Sends what has gathered since the last full block.
  return send();
}
