// The 80-bit double-extended format in software, for targets whose long
// double is another format: the same values, the same nearest-even rounding,
// gradual underflow and the x87's masked responses to overflow and invalid
// operations, bit for bit.  The iteration needs multiplication and
// subtraction only.
//
// Out of scope, as no operation here ever produces them: the x87's
// non-canonical encodings (unnormals, pseudo-denormals, pseudo-infinities
// and pseudo-NaNs).
#pragma once

#include <bit>
#include <cstdint>
#include <utility>

#include "extended_fields.h"
#include "extended_rounding.h"
#include "wide_multiply.h"

class soft_extended {
 public:
  constexpr soft_extended() = default;
  // Exact: every 32-bit integer fits in the 64-bit significand.
  constexpr explicit soft_extended(std::int32_t value);

  static constexpr soft_extended from_fields(extended_fields f) {
    soft_extended x;
    x.negative_ = f.negative;
    x.biased_exponent_ = static_cast<std::uint16_t>(f.biased_exponent & extended_max_biased_exponent);
    x.significand_ = f.significand;
    return x;
  }
  [[nodiscard]] constexpr extended_fields fields() const {
    return {negative_, biased_exponent_, significand_};
  }

  [[nodiscard]] constexpr bool negative() const { return negative_; }
  [[nodiscard]] constexpr std::uint16_t biased_exponent() const { return biased_exponent_; }
  [[nodiscard]] constexpr std::uint64_t significand() const { return significand_; }
  // Zero, subnormal and normal values: everything but infinities and NaN.
  [[nodiscard]] constexpr bool is_finite() const { return biased_exponent_ != extended_max_biased_exponent; }
  [[nodiscard]] constexpr bool is_zero() const { return significand_ == 0; }
  [[nodiscard]] constexpr bool is_nan() const { return !is_finite() && (significand_ << 1) != 0; }
  [[nodiscard]] constexpr bool is_infinity() const { return !is_finite() && (significand_ << 1) == 0; }
  // The power of two of the integer bit's place; subnormals share the
  // smallest normal exponent (their integer bit is clear).
  [[nodiscard]] constexpr std::int64_t exponent() const {
    return biased_exponent_ == 0 ? extended_min_normal_exponent
                                 : std::int64_t{biased_exponent_} - extended_exponent_bias;
  }

  friend constexpr soft_extended operator-(soft_extended x) {
    x.negative_ = !x.negative_;
    return x;
  }

 private:
  std::uint64_t significand_ = 0;
  std::uint16_t biased_exponent_ = 0;
  bool negative_ = false;
};

constexpr soft_extended::soft_extended(std::int32_t value) : negative_(value < 0) {
  const std::uint64_t magnitude =
      negative_ ? std::uint64_t{0} - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  if (magnitude == 0) return;
  const int lead = std::countl_zero(magnitude);
  significand_ = magnitude << lead;
  biased_exponent_ = static_cast<std::uint16_t>(63 - lead + extended_exponent_bias);
}

// The value the x87 gives for an invalid operation (0 * inf, inf - inf):
// the negative quiet NaN with the smallest payload.
constexpr soft_extended default_nan() {
  return soft_extended::from_fields({true, extended_max_biased_exponent, 0xC000000000000000u});
}

constexpr soft_extended infinity(bool negative) {
  return soft_extended::from_fields({negative, extended_max_biased_exponent, extended_integer_bit});
}

constexpr soft_extended zero(bool negative) { return soft_extended::from_fields({negative, 0, 0}); }

// An operation's result when a or b is a NaN, as the x87 chooses it: the NaN
// operand, or of two the one with the larger significand, negative only if
// both are when the significands are equal; quieted in every case.
soft_extended propagate_nan(soft_extended a, soft_extended b);

// The exact result (significand + extra / 2^64) * 2^(exponent - 63), rounded;
// infinity when it is beyond the largest finite value.
constexpr soft_extended round_and_pack(bool negative, std::int64_t exponent,
                                       std::uint64_t significand, std::uint64_t extra) {
  const auto fields = round_to_extended(negative, exponent, significand, extra);
  return fields ? soft_extended::from_fields(*fields) : infinity(negative);
}

constexpr soft_extended multiply(soft_extended a, soft_extended b) {
  const bool negative = a.negative() != b.negative();
  if (!a.is_finite() || !b.is_finite() || a.is_zero() || b.is_zero()) [[unlikely]] {
    if (a.is_nan() || b.is_nan()) return propagate_nan(a, b);
    if (a.is_infinity() || b.is_infinity()) {
      return a.is_zero() || b.is_zero() ? default_nan() : infinity(negative);
    }
    return zero(negative);
  }
  // Two 64-bit significands with their integer bits at 2^63: the product's
  // 128 bits have their top place at 2^(ea + eb + 1).
  const wide_product p = multiply_wide(a.significand(), b.significand());
  return round_and_pack(negative, a.exponent() + b.exponent() + 1, p.high, p.low);
}

// |a| + |b| with the sign given, a and b finite and not zero.
constexpr soft_extended add_magnitudes(bool negative, soft_extended a, soft_extended b) {
  if (a.exponent() < b.exponent()) std::swap(a, b);
  std::uint64_t high = b.significand(), low = 0;
  shift_right_jamming(high, low, a.exponent() - b.exponent());
  std::int64_t exponent = a.exponent();
  high += a.significand();
  if (high < a.significand()) {  // carried out of 2^64: shift the carry back in
    shift_right_jamming(high, low, 1);
    high |= extended_integer_bit;
    ++exponent;
  }
  return round_and_pack(negative, exponent, high, low);
}

// |a| - |b| with the sign given (and flipped when |b| is the larger), a and b
// finite and not zero.  An exact zero difference is +0, as in round to nearest.
constexpr soft_extended subtract_magnitudes(bool negative, soft_extended a, soft_extended b) {
  if (a.exponent() < b.exponent() ||
      (a.exponent() == b.exponent() && a.significand() < b.significand())) {
    std::swap(a, b);
    negative = !negative;
  }
  std::uint64_t high = b.significand(), low = 0;
  shift_right_jamming(high, low, a.exponent() - b.exponent());
  // a's significand with 64 zero bits below it, less high:low.
  const std::uint64_t borrow = low != 0 ? 1 : 0;
  low = std::uint64_t{0} - low;
  high = a.significand() - high - borrow;
  if (high == 0 && low == 0) return zero(false);
  return round_and_pack(negative, a.exponent(), high, low);
}

constexpr soft_extended subtract(soft_extended a, soft_extended b) {
  if (!a.is_finite() || !b.is_finite() || a.is_zero() || b.is_zero()) [[unlikely]] {
    if (a.is_nan() || b.is_nan()) return propagate_nan(a, b);
    if (a.is_infinity()) return b.is_infinity() && a.negative() == b.negative() ? default_nan() : a;
    if (b.is_infinity()) return -b;
    if (b.is_zero()) return a.is_zero() ? zero(a.negative() && !b.negative()) : a;
    return -b;  // a is zero
  }
  return a.negative() == b.negative() ? subtract_magnitudes(a.negative(), a, b)
                                      : add_magnitudes(a.negative(), a, b);
}

constexpr soft_extended operator*(soft_extended a, soft_extended b) { return multiply(a, b); }
constexpr soft_extended operator-(soft_extended a, soft_extended b) { return subtract(a, b); }

// True when a and b have the same 80 bits.
constexpr bool identical(soft_extended a, soft_extended b) { return a.fields() == b.fields(); }

// The binary64 nearest to x, ties to even; a NaN keeps its sign and the top
// of its payload and is quiet, as the x87's store to binary64 makes it.
double narrow_to_binary64(soft_extended x);
