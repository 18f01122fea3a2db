// The natural logarithm of a binary number in integer arithmetic, so that
// it has the same bits on every platform, whatever its C library's log.
//
// y = m 2^e with 1 <= m < 2 is reduced by a table on m's first 10 bits
// after the point: m c_j = 1 + t with 0 <= t < 2^-9.99, where c_j is a
// 64-bit reciprocal of 1 + j/1024, so ln y = e ln 2 + L_j + ln(1 + t), L_j =
// -ln c_j (known to 2^-185), and ln(1 + t) is its alternating series, to
// 2^-61 from 64 bits of m in the fast form and to 2^-123 from 128 in the
// precise one.
#pragma once

#include <array>
#include <cstdint>

#include "extended/wide_multiply.h"
#include "measure/wide_fixed.h"

// y = (high 2^64 + low) 2^(exponent - 127), high's top bit set.
struct log_argument {
  std::uint64_t high;
  std::uint64_t low;
  std::int32_t exponent;
};

// A 128-bit unsigned integer, high word first.
struct u128 {
  std::uint64_t high;
  std::uint64_t low;
};

// floor(a b / 2^128).
inline constexpr u128 multiply_high(u128 a, u128 b) {
  const wide_product p00 = multiply_wide(a.low, b.low);
  const wide_product p01 = multiply_wide(a.low, b.high);
  const wide_product p10 = multiply_wide(a.high, b.low);
  const wide_product p11 = multiply_wide(a.high, b.high);
  std::uint64_t column = p00.high + p01.low;
  std::uint64_t carry = column < p00.high ? 1 : 0;
  column += p10.low;
  carry += column < p10.low ? 1 : 0;
  std::uint64_t low = p01.high + carry;
  std::uint64_t carry_up = low < carry ? 1 : 0;
  low += p10.high;
  carry_up += low < p10.high ? 1 : 0;
  low += p11.low;
  carry_up += low < p11.low ? 1 : 0;
  return {p11.high + carry_up, low};
}

inline constexpr int log_table_bits = 10;

struct log_table {
  std::array<std::uint64_t, 1 << log_table_bits> reciprocal;         // c_j 2^63, at most 2^63
  std::array<wide_fixed, 1 << log_table_bits> minus_log_reciprocal;  // L_j
  wide_fixed log_2;
};

// Built on first use from integer series alone.
const log_table& the_log_table();

// The table row of a significand.
inline int log_table_row(std::uint64_t high) {
  return static_cast<int>(high >> (63 - log_table_bits)) & ((1 << log_table_bits) - 1);
}

// The fast form: ln(1 + t) 2^63 rounded down within 3 units, for the 64
// bits of m = high 2^-63 in the row of reciprocal (the bits below them left
// out, a relative error below 2^-63).
inline std::uint64_t fast_log1p_of_reduced(std::uint64_t high, std::uint64_t reciprocal) {
  const wide_product product = multiply_wide(high, reciprocal);  // (1 + t) 2^126
  // t 2^64, which is below 2^54.01: the top two bits of product.high are 01.
  const std::uint64_t t = (product.high - (std::uint64_t{1} << 62)) << 2 | product.low >> 62;
  const auto times_t = [t](std::uint64_t p) { return multiply_wide(t, p).high; };
  // Horner's rule on 1 - t/2 + t^2/3 - t^3/4 + t^4/5, times t: the series
  // to t^5/5, each coefficient 2^63/n rounded down; every partial sum stays
  // positive, and the series' rest is below t^6/6 < 2^-62.5.
  std::uint64_t p = 0x1999999999999999u;  // 2^63 / 5
  p = 0x2000000000000000u - times_t(p);   // 2^63 / 4
  p = 0x2AAAAAAAAAAAAAAAu - times_t(p);   // 2^63 / 3
  p = 0x4000000000000000u - times_t(p);   // 2^63 / 2
  p = 0x8000000000000000u - times_t(p);   // 2^63
  return times_t(p);
}

// ln y to within 2^-123.
wide_fixed precise_log(const log_argument& y);
