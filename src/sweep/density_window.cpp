#include "sweep/density_window.h"

#include <bit>
#include <cmath>
#include <limits>

#include "extended/wide_multiply.h"
#include "options/option_error.h"
#include "sweep/grid.h"

namespace {

// The sign of c d - n for a binary64 c, exactly: d = rows 10^decimals
// below 2^63 and |n| below 2^63.
int compare_scaled(double c, std::uint64_t d, std::int64_t n) {
  const bool c_negative = std::signbit(c) && c != 0;
  const int c_sign = c == 0 ? 0 : (c_negative ? -1 : 1);
  const int n_sign = n == 0 ? 0 : (n < 0 ? -1 : 1);
  if (c_sign != n_sign) return c_sign < n_sign ? -1 : 1;
  if (c_sign == 0) return 0;
  // Both of one sign: compare magnitudes, then flip for negatives.
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(c) & ~(std::uint64_t{1} << 63);
  const auto biased = static_cast<int>(bits >> 52);
  const std::uint64_t significand =
      (bits & ((std::uint64_t{1} << 52) - 1)) | (biased != 0 ? std::uint64_t{1} << 52 : 0);
  const int exponent = (biased != 0 ? biased : 1) - 1075;  // |c| = significand 2^exponent
  const std::uint64_t m =
      n < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  const wide_product p = multiply_wide(significand, d);  // below 2^116
  const int p_bits = p.high != 0 ? 128 - std::countl_zero(p.high) : 64 - std::countl_zero(p.low);
  const int m_bits = 64 - std::countl_zero(m);
  int side;
  if (p_bits + exponent > m_bits + 1) {
    side = 1;
  } else if (p_bits + exponent < m_bits - 1) {
    side = -1;
  } else if (exponent >= 0) {
    // p 2^exponent has at most m_bits + 1 <= 64 bits.
    const std::uint64_t left = p.low << exponent;
    side = left == m ? 0 : (left < m ? -1 : 1);
  } else {
    // m 2^-exponent has at most p_bits + 1 <= 117 bits.
    const int shift = -exponent;
    const std::uint64_t high =
        shift >= 64 ? m << (shift - 64) : (shift == 0 ? 0 : m >> (64 - shift));
    const std::uint64_t low = shift >= 64 ? 0 : m << shift;
    side = p.high != high ? (p.high < high ? -1 : 1) : (p.low == low ? 0 : (p.low < low ? -1 : 1));
  }
  return c_negative ? -side : side;
}

// The least binary64 c with c d >= n: from a nearby guess, one step at a time.
double least_at_or_above(std::int64_t n, std::uint64_t d) {
  constexpr double infinity = std::numeric_limits<double>::infinity();
  double c = static_cast<double>(n) / static_cast<double>(d);
  while (compare_scaled(c, d, n) < 0) c = std::nextafter(c, infinity);
  for (double below = std::nextafter(c, -infinity); compare_scaled(below, d, n) >= 0;
       below = std::nextafter(c, -infinity)) {
    c = below;
  }
  return c;
}

}  // namespace

density_window::density_window(std::string_view x_from, std::string_view x_to, std::int32_t rows)
    : from_text_(x_from), to_text_(x_to) {
  // Row k's lower edge is (from (rows - k) + to k) / (rows 10^decimals) in
  // units: within 64 bits when the digits and those of rows are at most 18.
  const decimal_ends ends =
      read_decimal_ends("--x-from", x_from, "--x-to", x_to, decimal_digit_count(rows));
  if (ends.high <= ends.low) {
    throw option_error("--x-to is not above --x-from: " + std::string(x_to) +
                       " <= " + std::string(x_from));
  }
  std::uint64_t d = static_cast<std::uint64_t>(rows);
  for (int k = 0; k < ends.decimals; ++k) d *= 10;
  for (std::int64_t k = 0; k <= rows; ++k) {
    thresholds_.push_back(least_at_or_above(ends.low * (rows - k) + ends.high * k, d));
  }
  guess_scale_ = rows / (thresholds_.back() - thresholds_.front());
}
