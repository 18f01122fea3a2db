/*
 * Finds the cell of a point, sums counts per cell and writes them as text. density_row and
 * density_column pick the cell; add then sums a whole column of counts under a lock. write takes
 * no lock, so it belongs after the last add. Counts are stored column after column but written row
 * by row.
 */
#include "sweep_density.h"

#include <bit>
#include <charconv>

#include "wide_multiply.h"

std::optional<std::int32_t> density_row(double x, std::int32_t rows) {
  const auto bits = std::bit_cast<std::uint64_t>(x);
  constexpr std::uint64_t sign = std::uint64_t{1} << 63;
  constexpr std::uint64_t one = 0x3FF0000000000000u;
  // Must come before the comparison with one: -0 has its sign bit on top and would be turned away
  // as negative.
  if ((bits & ~sign) == 0) return 0;  // +0 and -0
  // floor(x rows) would be rows here, one past the top row.
  if (bits == one) return rows - 1;
  // Negative values have the sign bit on top, and the positive ones from 1 on,
  // infinity and NaN sort above 1 as integers.
  if (bits > one) return std::nullopt;
  // x = significand * 2^-shift with shift >= 53, so floor(x rows) is the
  // product significand * rows, at most 67 bits, shifted down.
  const auto biased_exponent = static_cast<int>(bits >> 52);
  constexpr std::uint64_t fraction_bits = (std::uint64_t{1} << 52) - 1;
  const std::uint64_t significand =
      (bits & fraction_bits) | (biased_exponent != 0 ? std::uint64_t{1} << 52 : 0);
  // A subnormal has no implied top bit and shares the scale of exponent 1. For x = 0.75 and 4
  // rows, 3 * 2^51 * 4 shifted down by 53 gives row 3.
  const int shift = 1075 - (biased_exponent != 0 ? biased_exponent : 1);
  const wide_product product = multiply_wide(significand, static_cast<std::uint64_t>(rows));
  // The product is below 2^128, so nothing would be left, and the shifts below stay under 64 bits,
  // as C++ requires.
  if (shift >= 128) return 0;
  const std::uint64_t row = shift >= 64 ? product.high >> (shift - 64)
                                        : (product.high << (64 - shift)) | (product.low >> shift);
  return static_cast<std::int32_t>(row);
}

std::int32_t density_column(std::int32_t r_index, std::int32_t r_count, std::int32_t columns) {
  // Widened first, as the product can pass 32 bits. Index 7 of 10 with 4 columns gives 28 / 10 =
  // 2.
  return static_cast<std::int32_t>(std::int64_t{r_index} * columns / r_count);
}

std::string density_header(density_size size, std::string_view from, std::string_view to) {
  return "# density: " + std::to_string(size.columns) + " columns of r from " + std::string(from) +
         " to " + std::string(to) + ", " + std::to_string(size.rows) +
         " rows of x(n) from 0 to 1\n";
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
      // Below block_size, the longest count and its separator still fit.
      if (p - first >= static_cast<std::ptrdiff_t>(block_size)) {
        if (const int error = send(); error != 0) return error;
      }
      p = std::to_chars(p, last, counts_[column * rows + row]).ptr;
      *p++ = column + 1 == columns ? '\n' : ' ';
    }
  }
  return send();
}
