// A signed fixed-point number of 256 bits, 192 of them after the point:
// the exact sums of the Lyapunov exponent and its constants.  Integer
// operations only, so that every platform gets the same bits.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "extended/wide_multiply.h"

class wide_fixed {
 public:
  static constexpr int fraction_bits = 192;

  constexpr wide_fixed() = default;
  // (high * 2^64 + low) * 2^-point, for point <= 192; the bits must fit.
  static constexpr wide_fixed from_bits(std::uint64_t high, std::uint64_t low, int point) {
    wide_fixed x;
    x.limbs_ = {low, high, 0, 0};
    x.shift_left(fraction_bits - point);
    return x;
  }
  static constexpr wide_fixed from_integer(std::int64_t value) {
    wide_fixed x;
    x.limbs_[3] = static_cast<std::uint64_t>(value);
    return x;
  }

  [[nodiscard]] constexpr bool negative() const { return (limbs_[3] >> 63) != 0; }
  [[nodiscard]] constexpr bool is_zero() const {
    return (limbs_[0] | limbs_[1] | limbs_[2] | limbs_[3]) == 0;
  }

  // The 64-bit words of the two's complement, least significant first.
  [[nodiscard]] constexpr std::uint64_t word(std::size_t k) const { return limbs_[k]; }

  constexpr wide_fixed& operator+=(const wide_fixed& other) {
    std::uint64_t carry = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const std::uint64_t sum = limbs_[k] + other.limbs_[k];
      const std::uint64_t next_carry = sum < limbs_[k] ? 1 : 0;
      limbs_[k] = sum + carry;
      carry = next_carry | (limbs_[k] < sum ? 1 : 0);
    }
    return *this;
  }
  constexpr wide_fixed operator-() const {
    wide_fixed x;
    for (std::size_t k = 0; k < 4; ++k) x.limbs_[k] = ~limbs_[k];
    x += from_bits(0, 1, fraction_bits);
    return x;
  }
  constexpr wide_fixed& operator-=(const wide_fixed& other) { return *this += -other; }
  friend constexpr wide_fixed operator+(wide_fixed a, const wide_fixed& b) { return a += b; }
  friend constexpr wide_fixed operator-(wide_fixed a, const wide_fixed& b) { return a -= b; }
  friend constexpr bool operator==(const wide_fixed&, const wide_fixed&) = default;

  // *this times factor; the product must fit.
  [[nodiscard]] constexpr wide_fixed times(std::int64_t factor) const {
    const bool flip = negative() != (factor < 0);
    const wide_fixed magnitude = negative() ? -*this : *this;
    const std::uint64_t f = factor < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(factor)
                                       : static_cast<std::uint64_t>(factor);
    wide_fixed product;
    std::uint64_t carry = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const wide_product p = multiply_wide(magnitude.limbs_[k], f);
      product.limbs_[k] = p.low + carry;
      carry = p.high + (product.limbs_[k] < p.low ? 1 : 0);
    }
    return flip ? -product : product;
  }

  // *this divided by divisor, rounded toward zero.
  [[nodiscard]] constexpr wide_fixed divided_by(std::uint32_t divisor) const {
    wide_fixed magnitude = negative() ? -*this : *this;
    std::uint64_t rest = 0;
    for (std::size_t k = 4; k-- > 0;) {
      std::uint64_t quotient = 0;
      for (int half = 1; half >= 0; --half) {
        const std::uint64_t part = rest << 32 | (magnitude.limbs_[k] >> (32 * half) & 0xFFFFFFFFu);
        quotient |= part / divisor << (32 * half);
        rest = part % divisor;
      }
      magnitude.limbs_[k] = quotient;
    }
    return negative() ? -magnitude : magnitude;
  }

  // The magnitude's 128 leading bits: value = (high * 2^64 + low + a part
  // below it) * 2^(exponent - 127), high's top bit set; sticky when any bit
  // below them is set.  Not for zero.
  struct leading_bits {
    std::uint64_t high;
    std::uint64_t low;
    int exponent;
    bool sticky;
  };
  [[nodiscard]] constexpr leading_bits leading() const {
    wide_fixed magnitude = negative() ? -*this : *this;
    std::size_t top = 3;
    while (magnitude.limbs_[top] == 0) --top;
    const int lead = std::countl_zero(magnitude.limbs_[top]);
    const int exponent = 64 * static_cast<int>(top) + 63 - lead - fraction_bits;
    magnitude.shift_left(lead + 64 * (3 - static_cast<int>(top)));
    return {magnitude.limbs_[3], magnitude.limbs_[2], exponent,
            (magnitude.limbs_[1] | magnitude.limbs_[0]) != 0};
  }

 private:
  // Left by count >= 0 bits, dropping what goes beyond the top.
  constexpr void shift_left(int count) {
    const auto whole = static_cast<std::size_t>(count / 64);
    const int bits = count % 64;
    for (std::size_t k = 4; k-- > 0;) {
      std::uint64_t value = k >= whole ? limbs_[k - whole] << bits : 0;
      if (bits != 0 && k >= whole + 1) value |= limbs_[k - whole - 1] >> (64 - bits);
      limbs_[k] = value;
    }
  }

  std::array<std::uint64_t, 4> limbs_{};  // two's complement, least significant first
};
