/*
 * Divides by shifting and subtracting integers, one quotient bit a step. Both significands are
 * first shifted to set their top bits, and binary_exponent gives exponents that match this shift,
 * also for values without a leading bit. The 64 bits and a mark for a remainder then go to
 * round_to_extended.
 */
#include "measure/truncated_quotient.h"

#include <bit>
#include <climits>
#include <cstdint>
#include <optional>

#include "extended/rounding.h"

namespace {

extended_real not_a_number() { return unread_extended(); }

}  // namespace

int binary_exponent(const extended_real& x) {
  const extended_fields f = fields_of(x);
  // Half of INT_MIN leaves room to add or subtract ordinary exponents without overflow.
  if (f.significand == 0) return INT_MIN / 2;
  const int biased = f.biased_exponent != 0 ? f.biased_exponent : 1;
  return biased - extended_exponent_bias - std::countl_zero(f.significand);
}

extended_real truncated_quotient(const extended_real& a, const extended_real& b) {
  const extended_fields fa = fields_of(a), fb = fields_of(b);
  if (fb.significand == 0) return not_a_number();
  if (fa.significand == 0) return a;
  const int lead_a = std::countl_zero(fa.significand), lead_b = std::countl_zero(fb.significand);
  const std::uint64_t divisor = fb.significand << lead_b;
  std::uint64_t rest = fa.significand << lead_a;
  std::int64_t exponent = std::int64_t{binary_exponent(a)} - binary_exponent(b);
  bool carry = false;  // the rest's bit 64
  // Doubling a smaller rest makes the first quotient bit 1, so all 64 bits count. For 1 / 1.5 the
  // rest 2^63 becomes carry 1 and rest 0.
  if (rest < divisor) {
    carry = (rest >> 63) != 0;
    rest <<= 1;
    --exponent;
  }
  std::uint64_t bits = 0;
  for (int k = 0; k < 64; ++k) {
    bits <<= 1;
    if (carry || rest >= divisor) {  // 2^64 carry + rest - divisor is below divisor
      rest -= divisor;
      bits |= 1;
    }
    carry = (rest >> 63) != 0;
    rest <<= 1;
  }
  const std::optional<extended_fields> rounded =
      round_to_extended(fa.negative != fb.negative, exponent, bits, (carry || rest != 0) ? 1 : 0);
  return rounded ? make_extended(*rounded) : not_a_number();
}
