// The 80-bit double-extended format in software, for targets whose long
// double is another format: the same values, the same nearest-even rounding,
// gradual underflow and the x87's masked responses to overflow and invalid
// operations, bit for bit.  The iteration needs multiplication and
// subtraction only.
//
// Each operation takes its special operands (zeros, infinities, NaNs) out
// of line first; every other operand, subnormals included, goes straight to
// the exact result and the one shared rounding step.  The x87's non-canonical encodings
// (unnormals, pseudo-denormals, pseudo-infinities, pseudo-NaNs) are out of
// scope: no operation or conversion here produces them.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>
#include <utility>

#include "extended/fields.h"
#include "extended/rounding.h"
#include "extended/wide_multiply.h"

class soft_extended {
 public:
  constexpr soft_extended() = default;  // +0
  // Exact: every 32-bit integer fits in the 64-bit significand.
  constexpr explicit soft_extended(std::int32_t value);
  // Not from a floating-point value, which would go through the integer
  // constructor truncated: such a value enters through from_fields.
  soft_extended(long double) = delete;
  soft_extended(double) = delete;
  soft_extended(float) = delete;

  static constexpr soft_extended from_fields(extended_fields f);
  [[nodiscard]] constexpr extended_fields fields() const;

  // Zeros are kept with the lowest exponent of all, infinities and NaNs with
  // one above the largest finite exponent.  Every other value, subnormals
  // included, has its significand normalized (top bit set), so that the
  // operations see one form of finite non-zero operand.
  static constexpr std::int32_t zero_exponent = -0x8000;
  static constexpr std::int32_t special_exponent = 0x8000;
  static constexpr std::int32_t min_exponent = extended_min_normal_exponent - 63;  // 2^-16445

  // A value from its parts: exponent and significand as described above.
  static constexpr soft_extended from_parts(bool negative, std::int32_t exponent,
                                            std::uint64_t significand) {
    soft_extended x;
    x.exponent_and_sign_ = exponent * 2 + (negative ? 1 : 0);
    x.significand_ = significand;
    return x;
  }

  [[nodiscard]] constexpr bool negative() const { return (exponent_and_sign_ & 1) != 0; }
  [[nodiscard]] constexpr std::int32_t exponent() const { return exponent_and_sign_ >> 1; }
  [[nodiscard]] constexpr std::uint64_t significand() const { return significand_; }
  // The exponent doubled, plus 1 if negative: both in one comparison.
  [[nodiscard]] constexpr std::int32_t exponent_and_sign() const { return exponent_and_sign_; }
  // Finite and not zero: an operand for the arithmetic proper.
  [[nodiscard]] constexpr bool is_ordinary() const {
    return static_cast<std::uint32_t>(exponent_and_sign_ - 2 * min_exponent) <=
           static_cast<std::uint32_t>(2 * (extended_max_exponent - min_exponent) + 1);
  }
  [[nodiscard]] constexpr bool is_zero() const { return exponent() == zero_exponent; }
  [[nodiscard]] constexpr bool is_finite() const { return exponent() != special_exponent; }
  [[nodiscard]] constexpr bool is_nan() const { return !is_finite() && (significand_ << 1) != 0; }
  [[nodiscard]] constexpr bool is_infinity() const {
    return !is_finite() && (significand_ << 1) == 0;
  }

  friend constexpr soft_extended operator-(soft_extended x) {
    x.exponent_and_sign_ ^= 1;
    return x;
  }
  // Each 80-bit pattern has one form here, so this is "the same 80 bits".
  friend constexpr bool operator==(soft_extended, soft_extended) = default;

 private:
  std::uint64_t significand_ = 0;
  std::int32_t exponent_and_sign_ = zero_exponent * 2;  // the exponent, doubled, plus 1 if negative
};

constexpr soft_extended soft_extended::from_fields(extended_fields f) {
  const auto biased = static_cast<std::int32_t>(f.biased_exponent & extended_max_biased_exponent);
  if (biased == extended_max_biased_exponent)
    return from_parts(f.negative, special_exponent, f.significand);
  if (biased != 0) return from_parts(f.negative, biased - extended_exponent_bias, f.significand);
  if (f.significand == 0) return from_parts(f.negative, zero_exponent, 0);
  const int lead = std::countl_zero(f.significand);  // a subnormal
  return from_parts(f.negative, extended_min_normal_exponent - lead, f.significand << lead);
}

constexpr extended_fields soft_extended::fields() const {
  if (!is_finite()) return {negative(), extended_max_biased_exponent, significand_};
  if (is_zero()) return {negative(), 0, 0};
  if (exponent() >= extended_min_normal_exponent) {
    return {negative(), static_cast<std::uint16_t>(exponent() + extended_exponent_bias),
            significand_};
  }
  return {negative(), 0, significand_ >> (extended_min_normal_exponent - exponent())};
}

constexpr soft_extended::soft_extended(std::int32_t value) {
  const bool negative = value < 0;
  const std::uint64_t magnitude = negative ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                                           : static_cast<std::uint64_t>(value);
  if (magnitude == 0) return;
  const int lead = std::countl_zero(magnitude);
  *this = from_parts(negative, 63 - lead, magnitude << lead);
}

// The value the x87 gives for an invalid operation (0 * inf, inf - inf):
// the negative quiet NaN with the smallest payload.
constexpr soft_extended default_nan() {
  return soft_extended::from_fields({true, extended_max_biased_exponent, 0xC000000000000000u});
}

constexpr soft_extended infinity(bool negative) {
  return soft_extended::from_fields({negative, extended_max_biased_exponent, extended_integer_bit});
}

constexpr soft_extended zero(bool negative) {
  return soft_extended::from_parts(negative, soft_extended::zero_exponent, 0);
}

// A rounded magnitude with its sign; infinity when there is none.
constexpr soft_extended pack(bool negative, std::optional<rounded_magnitude> rounded) {
  if (!rounded) return infinity(negative);
  const auto exponent = static_cast<std::int32_t>(rounded->exponent);
  if ((rounded->significand & extended_integer_bit) != 0) [[likely]] {
    return soft_extended::from_parts(negative, exponent, rounded->significand);
  }
  if (rounded->significand == 0) return zero(negative);
  return soft_extended::from_fields({negative, 0, rounded->significand});  // subnormal
}
// The exact result (significand + extra / 2^64) * 2^(exponent - 63),
// rounded; infinity when it is beyond the largest finite value.  The first
// form takes any significand, the second one whose top bit is set.
constexpr soft_extended round_and_pack(bool negative, std::int64_t exponent,
                                       std::uint64_t significand, std::uint64_t extra) {
  return pack(negative, round_to_format<extended_format>(exponent, significand, extra));
}
constexpr soft_extended round_and_pack_normalized(bool negative, std::int64_t exponent,
                                                  std::uint64_t significand, std::uint64_t extra) {
  return pack(negative, round_normalized<extended_format>(exponent, significand, extra));
}

// The operations the iteration runs are forced inline: left to itself GCC
// may call them, and a call is a large share of a step's few nanoseconds.

// a * b when either is zero, infinite or NaN.
soft_extended multiply_special(soft_extended a, soft_extended b);

[[gnu::always_inline]] constexpr soft_extended multiply(soft_extended a, soft_extended b) {
  if (!a.is_ordinary() || !b.is_ordinary()) [[unlikely]]
    return multiply_special(a, b);
  // The product of two normalized significands is in [2^126, 2^128): one
  // shift at most, without a branch, normalizes it.
  const wide_product p = multiply_wide(a.significand(), b.significand());
  const std::uint64_t below_top = 1 - (p.high >> 63);
  const std::uint64_t high = p.high << below_top | (p.low >> 63 & below_top);
  const std::uint64_t low = p.low << below_top;
  const std::int64_t exponent =
      std::int64_t{a.exponent()} + b.exponent() + 1 - static_cast<std::int64_t>(below_top);
  return round_and_pack_normalized(a.negative() != b.negative(), exponent, high, low);
}

// A finite non-zero magnitude as the addition and subtraction take it apart.
struct magnitude {
  std::uint64_t significand;
  std::int64_t exponent;
};
constexpr magnitude magnitude_of(soft_extended x) { return {x.significand(), x.exponent()}; }

// |a| - |b|, with a's sign, or the other sign when |b| is the larger; a and
// b finite and not zero.  An exact zero difference is +0, as in round to
// nearest.
[[gnu::always_inline]] constexpr soft_extended subtract_magnitudes(soft_extended a,
                                                                   soft_extended b) {
  bool negative = a.negative();
  magnitude larger = magnitude_of(a), smaller = magnitude_of(b);
  if (larger.exponent < smaller.exponent ||
      (larger.exponent == smaller.exponent && larger.significand < smaller.significand)) {
    std::swap(larger, smaller);
    negative = !negative;
  }
  // The smaller significand aligned with the larger: exact in 128 bits for
  // the common distances, kept sticky for the others.
  const std::int64_t distance = larger.exponent - smaller.exponent;
  std::uint64_t high = smaller.significand, low = 0;
  if (distance < 64) [[likely]] {
    low = high << 1 << (63 - distance);
    high >>= distance;
  } else {
    shift_right_jamming(high, low, distance);
  }
  // The larger significand with 64 zero bits below it, less high:low.  The
  // borrow is arithmetic, not a branch: in the iteration it is as random as
  // x's last bits.
  const std::uint64_t negated_low = std::uint64_t{0} - low;
  const std::uint64_t borrow = (low | negated_low) >> 63;
  high = larger.significand - high - borrow;
  if (high == 0 && negated_low == 0) return zero(false);
  return round_and_pack(negative, larger.exponent, high, negated_low);
}

// |a| + |b| with a's sign, a and b finite and not zero.
constexpr soft_extended add_magnitudes(soft_extended a, soft_extended b) {
  magnitude larger = magnitude_of(a), smaller = magnitude_of(b);
  if (larger.exponent < smaller.exponent) std::swap(larger, smaller);
  std::uint64_t high = smaller.significand, low = 0;
  shift_right_jamming(high, low, larger.exponent - smaller.exponent);
  std::int64_t exponent = larger.exponent;
  high += larger.significand;
  if (high < larger.significand) {  // carried out of 2^64: shift the carry back in
    shift_right_jamming(high, low, 1);
    high |= extended_integer_bit;
    ++exponent;
  }
  return round_and_pack(a.negative(), exponent, high, low);
}

// a - b when either is zero, infinite or NaN.
soft_extended subtract_special(soft_extended a, soft_extended b);

[[gnu::always_inline]] constexpr soft_extended subtract(soft_extended a, soft_extended b) {
  if (!a.is_ordinary() || !b.is_ordinary()) [[unlikely]]
    return subtract_special(a, b);
  return a.negative() == b.negative() ? subtract_magnitudes(a, b) : add_magnitudes(a, b);
}

[[gnu::always_inline]] constexpr soft_extended operator*(soft_extended a, soft_extended b) {
  return multiply(a, b);
}
[[gnu::always_inline]] constexpr soft_extended operator-(soft_extended a, soft_extended b) {
  return subtract(a, b);
}

// True when a and b have the same 80 bits.
constexpr bool identical(soft_extended a, soft_extended b) { return a == b; }
// False only when a and b surely differ, for a check that is almost never
// true: one comparison of the significands.
constexpr bool may_be_identical(soft_extended a, soft_extended b) {
  return a.significand() == b.significand();
}

// The binary64 nearest to x, ties to even; a NaN keeps its sign and the top
// of its payload and is quiet, as the x87's store to binary64 makes it.
double narrow_to_binary64(soft_extended x);
