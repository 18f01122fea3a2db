#include "text/decimal_to_extended.h"

#include <algorithm>
#include <cstdint>

#include "extended/rounding.h"
#include "text/big_integer.h"

// The number is an integer D of k digits times 10^q.  With 10^q = 5^q * 2^q
// the value is N / M * 2^q, where N and M are integers and one of them is
// D and the other a power of five.  One long division yields the 64 leading
// bits of the quotient, and its remainder says exactly where the value lies
// between them, so the one shared rounding step gets it right every time.

namespace {
// 0.d1d2... * 10^exponent: below 10^-4951 every value is under half the
// smallest subnormal (2^-16446 = 1.8e-4951) and rounds to zero; from 10^4933
// on every value is above the largest finite value (1.19e4932).
constexpr std::int64_t zero_below_exponent = -4950;
constexpr std::int64_t overflow_from_exponent = 4934;
constexpr std::int64_t smallest_last_place = -16445;  // the subnormals' 2^-16445

// Bits of the largest operand: D of max_significant_digits + 1 digits, or
// the divisor 5^-q shifted up to the subnormals' last place, 2^(-16445 - q),
// with -q up to digits - zero_below_exponent; either with a 64-bit shift and
// two limbs to spare.  (The largest seen is 40,896 bits, for 13,000 digits
// times 10^-4950.)
constexpr double digits_bound = max_significant_digits + 1.0;
constexpr double divisor_bound =
    (digits_bound - zero_below_exponent) * 3.33 + static_cast<double>(smallest_last_place);
constexpr std::size_t operand_bound_bits =
    static_cast<std::size_t>(std::max(digits_bound * 3.33, divisor_bound)) + 160;
static_assert(operand_bound_bits <= big_integer::capacity_bits);

// D: the kept digits, with one more digit 1 standing for the truncated ones.
// As no halfway point has as many digits as are kept, that digit moves the
// value off any tie without moving it past one.
big_integer digits_as_integer(const decimal_number& number, std::size_t count) {
  big_integer d;
  std::uint32_t chunk = 0;
  std::uint32_t scale = 1;
  const auto push = [&](std::uint32_t digit) {
    chunk = chunk * 10 + digit;
    scale *= 10;
    if (scale == 1'000'000'000) {
      d.multiply_add(scale, chunk);
      chunk = 0;
      scale = 1;
    }
  };
  for (std::size_t i = 0; i < count; ++i) push(number.digits[i]);
  if (number.truncated) push(1);
  if (scale > 1) d.multiply_add(scale, chunk);
  return d;
}

// floor(log2(n / m)) for non-zero n and m: the shorter one is aligned with
// the longer one on a copy.
std::int64_t log2_of_ratio(const big_integer& n, const big_integer& m) {
  const auto ln = static_cast<std::int64_t>(n.bit_length());
  const auto lm = static_cast<std::int64_t>(m.bit_length());
  big_integer aligned = ln >= lm ? m : n;
  aligned.shift_left(static_cast<std::size_t>(ln >= lm ? ln - lm : lm - ln));
  const int order = ln >= lm ? compare(n, aligned) : compare(aligned, m);
  return ln - lm - (order < 0 ? 1 : 0);
}

// Rounds n / m * 2^binary_exponent; n and m are used up.  Each big integer
// takes a page or two of stack, and a fresh page costs a page fault, a
// noticeable part of a short run: so no operand is copied that need not be.
std::optional<extended_fields> round_ratio(bool negative, big_integer& n, big_integer& m,
                                           std::int64_t binary_exponent) {
  const std::int64_t lead = log2_of_ratio(n, m) + binary_exponent;
  if (lead > extended_max_exponent) return std::nullopt;
  // The quotient's last bit sits at the extended format's last place.
  const std::int64_t last_place = std::max(lead - 63, smallest_last_place);
  const std::int64_t shift = binary_exponent - last_place;
  if (shift >= 0) {
    n.shift_left(static_cast<std::size_t>(shift));
  } else {
    m.shift_left(static_cast<std::size_t>(-shift));
  }
  const std::uint64_t quotient = n.divide(m);  // n is now the remainder
  const bool zero_remainder = n.is_zero();
  n.shift_left(1);
  const int twice_remainder = compare(n, m);
  // The bits below the quotient: half a unit if 2r >= m, sticky if anything more.
  const std::uint64_t extra = (twice_remainder >= 0 ? std::uint64_t{1} << 63 : 0) |
                              (twice_remainder != 0 && !zero_remainder ? 1 : 0);
  return round_to_extended(negative, last_place + 63, quotient, extra);
}
}  // namespace

std::optional<extended_fields> decimal_to_extended(const decimal_number& number) {
  std::size_t count = number.digit_count;
  // Trailing zeros add nothing, unless non-zero digits were cut off after them.
  while (!number.truncated && count > 0 && number.digits[count - 1] == 0) --count;
  if (count == 0 || number.exponent < zero_below_exponent) {
    return extended_fields{number.negative, 0, 0};
  }
  if (number.exponent >= overflow_from_exponent) return std::nullopt;
  big_integer d = digits_as_integer(number, count);
  const std::int64_t q =
      number.exponent - static_cast<std::int64_t>(count) - (number.truncated ? 1 : 0);
  if (q >= 0) {
    d.multiply_by_power_of_5(static_cast<std::uint32_t>(q));
    big_integer one(1);
    return round_ratio(number.negative, d, one, q);
  }
  big_integer m(1);
  m.multiply_by_power_of_5(static_cast<std::uint32_t>(-q));
  return round_ratio(number.negative, d, m, q);
}
