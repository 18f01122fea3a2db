// The count matrix of --density, for dense grids where dots would merge into
// a blot: how many points fall into each cell of COLUMNS values of r by ROWS
// values of x(n), written for gnuplot's "matrix with image".
//
// r index i of K goes to column floor(i COLUMNS / K); x(n), narrowed to
// binary64 as the table shows it, to row floor(x ROWS) when 0 <= x < 1 and to
// the top row when x = 1; other values (NaN, infinities, outside [0, 1]) are
// not counted.  Both are computed exactly in integers, so every platform
// counts alike.  With --x-from and --x-to the rows cover that window
// instead (density_window.h).
#pragma once

#include <bit>
#include <cfloat>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "extended/wide_multiply.h"
#include "runtime/text_sink.h"
#include "sweep/options.h"

// The row of x, or none.  Inline: it is called for every point, and an
// optional returned through memory costs more than the computation.
inline std::optional<std::int32_t> density_row(double x, std::int32_t rows) {
  const auto bits = std::bit_cast<std::uint64_t>(x);
  constexpr std::uint64_t sign = std::uint64_t{1} << 63;
  constexpr std::uint64_t one = 0x3FF0000000000000u;
  if ((bits & ~sign) == 0) return 0;  // +0 and -0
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
  const int shift = 1075 - (biased_exponent != 0 ? biased_exponent : 1);
  const wide_product product = multiply_wide(significand, static_cast<std::uint64_t>(rows));
  if (shift >= 128) return 0;
  const std::uint64_t row = shift >= 64 ? product.high >> (shift - 64)
                                        : (product.high << (64 - shift)) | (product.low >> shift);
  return static_cast<std::int32_t>(row);
}

// Counts points into the rows of a column, each into the row density_row
// gives it.
//
// For 0 < x < 1 the rounded product x rows, truncated, is the exact
// product's floor whenever it is not itself an integer (the integers lie on
// the grid of its binade, so a rounding that stays off them stays between
// the same two).  A product strictly between 0 and rows comes only from
// such an x (x >= 1 gives at least rows, x <= 0 at most 0), and its
// truncation t is below it exactly when it is no integer and positive: so
// t below rows and below the product is the whole test, and only the other
// points, products on an integer and values outside (0, 1), take
// density_row's way from the fields.  A multiplication, two conversions and
// two comparisons for nearly every point instead of a dozen integer
// operations: the room a second orbit in the loop needs on a busy processor.
// Where double expressions may be evaluated wider, truncation and
// comparison could see two different roundings of the product, so there
// every point takes density_row's way.
class density_rows {
 public:
  explicit density_rows(std::int32_t rows) : rows_(rows), scale_(rows) {}

  [[gnu::always_inline]] void count(std::uint64_t* counts, double x) const {
#if FLT_EVAL_METHOD == 0
    const double scaled = x * scale_;
    const std::int32_t floor = truncated(scaled);
    if (static_cast<std::uint32_t>(floor) < static_cast<std::uint32_t>(rows_) &&
        scaled > static_cast<double>(floor)) [[likely]] {
      ++counts[static_cast<std::uint32_t>(floor)];
      return;
    }
#endif
    if (const auto row = density_row(x, rows_)) ++counts[static_cast<std::size_t>(*row)];
  }
  // Two points, each into a column of its own.  On x86-64 both products are
  // tested at once, in one register.
  [[gnu::always_inline]] void count_two(std::uint64_t* counts_x, double x, std::uint64_t* counts_y,
                                        double y) const {
#if FLT_EVAL_METHOD == 0 && defined(__x86_64__)
    const __m128d scale = _mm_set1_pd(scale_);
    const __m128d scaled = _mm_mul_pd(_mm_set_pd(y, x), scale);
    const __m128i floors = _mm_cvttpd_epi32(scaled);
    // Truncation gives the integer indefinite, far below 0, for NaN and
    // what is out of range, so rather than the truncations, the products
    // are compared with rows.
    const __m128d inside = _mm_and_pd(_mm_cmplt_pd(_mm_cvtepi32_pd(floors), scaled),
                                      _mm_cmplt_pd(scaled, scale));
    if (_mm_movemask_pd(inside) == 3) [[likely]] {
      const auto both = static_cast<std::uint64_t>(_mm_cvtsi128_si64(floors));
      ++counts_x[static_cast<std::uint32_t>(both)];
      ++counts_y[both >> 32];
      return;
    }
#endif
    count(counts_x, x);
    count(counts_y, y);
  }
  [[nodiscard]] std::optional<std::int32_t> operator()(double x) const {
    return density_row(x, rows_);
  }

 private:
  // x truncated towards zero where that is an int32 from 0 up; a negative
  // value for everything else, NaN included.
  [[gnu::always_inline]] static std::int32_t truncated(double x) {
#if defined(__SSE2__)
    return _mm_cvttsd_si32(_mm_set_sd(x));
#else
    return x > -1 && x < 2147483648.0 ? static_cast<std::int32_t>(x) : -1;
#endif
  }

  std::int32_t rows_;
  double scale_;
};

std::int32_t density_column(std::int32_t r_index, std::int32_t r_count, std::int32_t columns);

// The line before the counts, a gnuplot comment: the ends of r and of x.
std::string density_header(density_size size, std::string_view from, std::string_view to,
                           std::string_view x_from, std::string_view x_to);

// Where the workers add their columns' counts, from any number of threads;
// the sums do not depend on the order.
class density_columns {
 public:
  // Adds one column's counts, size.rows of them, the first for x near 0.
  virtual void add(std::int32_t column, std::span<const std::uint64_t> counts) = 0;

 protected:
  density_columns() = default;
  ~density_columns() = default;
};

// The counts as 64-bit cells, column after column.
class density_matrix final : public density_columns {
 public:
  explicit density_matrix(density_size size);
  density_matrix(const density_matrix&) = delete;
  density_matrix& operator=(const density_matrix&) = delete;
  ~density_matrix() = default;
  void add(std::int32_t column, std::span<const std::uint64_t> counts) override;
  // The rows of counts, the first for x near 0 (the bottom of the picture),
  // each a line of size.columns counts separated by single spaces.  0 or the
  // error number of the first write that failed.
  int write(text_sink& out) const;
  // The counts column after column, each column's first for x near 0.
  [[nodiscard]] std::span<const std::uint64_t> counts() const { return counts_; }

 private:
  density_size size_;
  std::mutex mutex_;
  std::vector<std::uint64_t> counts_;  // column after column
};
