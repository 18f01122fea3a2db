// The 80-bit double-extended format in software, for targets whose long
// double is another format: the same values, the same nearest-even rounding,
// gradual underflow and the x87's masked responses to overflow and invalid
// operations, bit for bit.  The iteration needs multiplication and
// subtraction only.
//
// Each operation takes its special operands (zeros, subnormals, infinities,
// NaNs) out of line first; normal operands go straight to the exact result
// and the one shared rounding step.  The x87's non-canonical encodings
// (unnormals, pseudo-denormals, pseudo-infinities, pseudo-NaNs) are out of
// scope: no operation or conversion here produces them.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>

#include "extended_fields.h"
#include "extended_rounding.h"
#include "wide_multiply.h"

class soft_extended {
 public:
  constexpr soft_extended() = default;
  // Exact: every 32-bit integer fits in the 64-bit significand.
  constexpr explicit soft_extended(std::int32_t value);

  static constexpr soft_extended from_fields(extended_fields f) {
    return {static_cast<std::uint16_t>((f.negative ? sign_bit : 0u) |
                                       (f.biased_exponent & extended_max_biased_exponent)),
            f.significand};
  }
  [[nodiscard]] constexpr extended_fields fields() const {
    return {negative(), biased_exponent(), significand_};
  }

  [[nodiscard]] constexpr bool negative() const { return (sign_and_exponent_ & sign_bit) != 0; }
  [[nodiscard]] constexpr std::uint16_t biased_exponent() const {
    return static_cast<std::uint16_t>(sign_and_exponent_ & extended_max_biased_exponent);
  }
  [[nodiscard]] constexpr std::uint64_t significand() const { return significand_; }
  // Neither zero nor subnormal, infinity or NaN: biased exponent 1 to 0x7FFE.
  [[nodiscard]] constexpr bool is_normal() const {
    return static_cast<std::uint16_t>(biased_exponent() - 1u) < extended_max_biased_exponent - 1u;
  }
  [[nodiscard]] constexpr bool is_finite() const { return biased_exponent() != extended_max_biased_exponent; }
  [[nodiscard]] constexpr bool is_zero() const { return significand_ == 0; }
  [[nodiscard]] constexpr bool is_nan() const { return !is_finite() && (significand_ << 1) != 0; }
  [[nodiscard]] constexpr bool is_infinity() const { return !is_finite() && (significand_ << 1) == 0; }
  // The power of two of the integer bit's place; subnormals share the
  // smallest normal exponent (their integer bit is clear).
  [[nodiscard]] constexpr std::int64_t exponent() const {
    return biased_exponent() == 0 ? extended_min_normal_exponent
                                  : std::int64_t{biased_exponent()} - extended_exponent_bias;
  }

  friend constexpr soft_extended operator-(soft_extended x) {
    x.sign_and_exponent_ ^= sign_bit;
    return x;
  }
  friend constexpr bool operator==(soft_extended, soft_extended) = default;  // the same 80 bits

 private:
  static constexpr std::uint16_t sign_bit = 0x8000;
  constexpr soft_extended(std::uint16_t sign_and_exponent, std::uint64_t significand)
      : sign_and_exponent_(sign_and_exponent), significand_(significand) {}

  std::uint16_t sign_and_exponent_ = 0;
  std::uint64_t significand_ = 0;
};

constexpr soft_extended::soft_extended(std::int32_t value) {
  const bool negative = value < 0;
  const std::uint64_t magnitude =
      negative ? std::uint64_t{0} - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  if (magnitude == 0) return;
  const int lead = std::countl_zero(magnitude);
  *this = from_fields({negative, static_cast<std::uint16_t>(63 - lead + extended_exponent_bias),
                       magnitude << lead});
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

// The exact result (significand + extra / 2^64) * 2^(exponent - 63),
// rounded; infinity when it is beyond the largest finite value.  The first
// form takes any significand, the second one whose top bit is set.
constexpr soft_extended pack(bool negative, std::optional<rounded_magnitude> rounded) {
  const auto fields = pack_extended(negative, rounded);
  return fields ? soft_extended::from_fields(*fields) : infinity(negative);
}
constexpr soft_extended round_and_pack(bool negative, std::int64_t exponent,
                                       std::uint64_t significand, std::uint64_t extra) {
  return pack(negative, round_to_format<extended_format>(exponent, significand, extra));
}
constexpr soft_extended round_and_pack_normalized(bool negative, std::int64_t exponent,
                                                  std::uint64_t significand, std::uint64_t extra) {
  return pack(negative, round_normalized<extended_format>(exponent, significand, extra));
}

// A significand with its top bit set, and the exponent of that bit.
struct normalized_operand {
  std::uint64_t significand;
  std::int64_t exponent;
};

// The product of two normalized significands is in [2^126, 2^128): one
// shift at most, without a branch, normalizes it.
constexpr soft_extended multiply_normalized(bool negative, normalized_operand a, normalized_operand b) {
  const wide_product p = multiply_wide(a.significand, b.significand);
  const std::uint64_t below_top = 1 - (p.high >> 63);
  const std::uint64_t high = p.high << below_top | (p.low >> 63 & below_top);
  const std::uint64_t low = p.low << below_top;
  const auto exponent = a.exponent + b.exponent + 1 - static_cast<std::int64_t>(below_top);
  return round_and_pack_normalized(negative, exponent, high, low);
}

// a * b when either is zero, subnormal, infinite or NaN.
soft_extended multiply_special(soft_extended a, soft_extended b);

constexpr soft_extended multiply(soft_extended a, soft_extended b) {
  if (!a.is_normal() || !b.is_normal()) [[unlikely]] return multiply_special(a, b);
  return multiply_normalized(a.negative() != b.negative(), {a.significand(), a.exponent()},
                             {b.significand(), b.exponent()});
}

// |a| - |b|, with a's sign, or the other sign when |b| is the larger; a and
// b finite and not zero.  An exact zero difference is +0, as in round to
// nearest.
constexpr soft_extended subtract_magnitudes(soft_extended a, soft_extended b) {
  bool negative = a.negative();
  if (a.exponent() < b.exponent() ||
      (a.exponent() == b.exponent() && a.significand() < b.significand())) {
    std::swap(a, b);
    negative = !negative;
  }
  std::uint64_t high = b.significand(), low = 0;
  shift_right_jamming(high, low, a.exponent() - b.exponent());
  // a's significand with 64 zero bits below it, less high:low.  The borrow
  // is arithmetic, not a branch: in the iteration it is as random as x's
  // last bits.
  const std::uint64_t negated_low = std::uint64_t{0} - low;
  const std::uint64_t borrow = (low | negated_low) >> 63;
  low = negated_low;
  high = a.significand() - high - borrow;
  if (high == 0 && low == 0) return zero(false);
  return round_and_pack(negative, a.exponent(), high, low);
}

// |a| + |b| with a's sign, a and b finite and not zero.
constexpr soft_extended add_magnitudes(soft_extended a, soft_extended b) {
  const bool negative = a.negative();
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

// a - b when either is zero, infinite or NaN.
soft_extended subtract_special(soft_extended a, soft_extended b);

constexpr soft_extended subtract(soft_extended a, soft_extended b) {
  if (!a.is_finite() || !b.is_finite() || a.is_zero() || b.is_zero()) [[unlikely]] {
    return subtract_special(a, b);
  }
  return a.negative() == b.negative() ? subtract_magnitudes(a, b) : add_magnitudes(a, b);
}

constexpr soft_extended operator*(soft_extended a, soft_extended b) { return multiply(a, b); }
constexpr soft_extended operator-(soft_extended a, soft_extended b) { return subtract(a, b); }

// True when a and b have the same 80 bits.
constexpr bool identical(soft_extended a, soft_extended b) { return a == b; }

// The binary64 nearest to x, ties to even; a NaN keeps its sign and the top
// of its payload and is quiet, as the x87's store to binary64 makes it.
double narrow_to_binary64(soft_extended x);
