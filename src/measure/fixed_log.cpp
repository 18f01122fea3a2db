#include "measure/fixed_log.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace {

constexpr int table_size = 1 << log_table_bits;

constexpr u128 subtract(u128 a, u128 b) {
  return {a.high - b.high - (a.low < b.low ? 1 : 0), a.low - b.low};
}

// floor(2^127 / n) for a small n.
constexpr u128 reciprocal_127(std::uint32_t n) {
  std::uint64_t rest = 0;
  std::uint64_t words[4] = {0x80000000u, 0, 0, 0};  // 2^127 in 32-bit words, top first
  for (std::uint64_t& word : words) {
    const std::uint64_t part = rest << 32 | word;
    word = part / n;
    rest = part % n;
  }
  return {words[0] << 32 | words[1], words[2] << 32 | words[3]};
}

// ln(1 + t) 2^127 for t = t 2^-128 < 2^-9.99: Horner's rule on the series
// to t^13/13, whose rest is below 2^-139.
u128 precise_log1p(u128 t) {
  constexpr std::size_t terms = 13;
  static const auto coefficients = [] {
    std::array<u128, terms + 1> c{};
    for (std::size_t n = 1; n <= terms; ++n) c[n] = reciprocal_127(static_cast<std::uint32_t>(n));
    return c;
  }();
  u128 p = coefficients[terms];
  for (std::size_t n = terms - 1; n >= 1; --n) p = subtract(coefficients[n], multiply_high(t, p));
  return multiply_high(t, p);
}

// ln(1 + a) for a = numerator / denominator, as 2 atanh(z) with z = a/(2 + a)
// = numerator / (2 denominator + numerator): 2 (z + z^3/3 + z^5/5 + ...),
// summed until the powers vanish in the last place.
wide_fixed log1p_of_ratio(std::uint32_t numerator, std::uint32_t denominator) {
  const std::uint32_t sum = 2 * denominator + numerator;
  const auto z_squared_numerator = static_cast<std::int64_t>(numerator) * numerator;
  const std::uint32_t z_squared_denominator = sum * sum;
  wide_fixed power = wide_fixed::from_integer(numerator).divided_by(sum);
  wide_fixed total;
  for (std::uint32_t odd = 1; !power.is_zero(); odd += 2) {
    total += power.divided_by(odd);
    power = power.times(z_squared_numerator).divided_by(z_squared_denominator);
  }
  return total.times(2);
}

log_table build_table() {
  log_table table{};
  table.log_2 = log1p_of_ratio(1, 1);
  for (int j = 0; j < table_size; ++j) {
    const auto denominator = static_cast<std::uint32_t>(table_size + j);
    // c_j = ceil(2^(63 + bits) / (2^bits + j)), so that m c_j >= 1 and t >= 0.
    constexpr int scale = 63 + log_table_bits;
    std::uint64_t rest = (std::uint64_t{1} << (log_table_bits - 1)) - 1;  // 2^scale - 1, top word
    std::uint64_t quotient = 0;
    for (int half = 1; half >= 0; --half) {
      const std::uint64_t part = rest << 32 | 0xFFFFFFFFu;
      quotient |= part / denominator << (32 * half);
      rest = part % denominator;
    }
    const std::uint64_t c = quotient + 1;
    table.reciprocal[static_cast<std::size_t>(j)] = c;
    // c_j (1 + j/2^bits) = 1 + e 2^-scale exactly, with e below 2^(bits + 1):
    // so -ln c_j = ln(1 + j/2^bits) - ln(1 + e 2^-scale), the last to its square.
    const std::uint64_t e = multiply_wide(c, denominator).low;
    table.minus_log_reciprocal[static_cast<std::size_t>(j)] =
        log1p_of_ratio(static_cast<std::uint32_t>(j), table_size) -
        wide_fixed::from_bits(0, e, scale) + wide_fixed::from_bits(0, e * e, 2 * scale + 1);
  }
  return table;
}

}  // namespace

const log_table& the_log_table() {
  static const log_table table = build_table();
  return table;
}

wide_fixed precise_log(const log_argument& y) {
  const log_table& table = the_log_table();
  const int j = log_table_row(y.high);
  const std::uint64_t c = table.reciprocal[static_cast<std::size_t>(j)];
  // (1 + t) 2^190 in three words; the top one's two leading bits are 01.
  const wide_product upper = multiply_wide(y.high, c);
  const wide_product lower = multiply_wide(y.low, c);
  const std::uint64_t middle = lower.high + upper.low;
  const std::uint64_t top = upper.high + (middle < upper.low ? 1 : 0) - (std::uint64_t{1} << 62);
  const u128 t{top << 2 | middle >> 62, middle << 2 | lower.low >> 62};
  const u128 log1p = precise_log1p(t);
  return table.log_2.times(y.exponent) + table.minus_log_reciprocal[static_cast<std::size_t>(j)] +
         wide_fixed::from_bits(log1p.high, log1p.low, 127);
}
