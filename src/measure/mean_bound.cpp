/*
 * Brings a fixed-point or multiword bound to one form, 128 leading bits with a sticky last bit,
 * from which both the binary64 and the text are rounded.
 */
#include "measure/mean_bound.h"

#include <algorithm>
#include <vector>

#include "extended/rounding.h"
#include "text/significant_text.h"

namespace {

// Below half the least positive value of the format the mean is written
// as a zero of its sign.
constexpr std::int64_t zero_place = -16446;

}  // namespace

bound bound_of(const wide_fixed& value) {
  if (value.is_zero()) return {false, true, 0, 0, 0};
  const wide_fixed::leading_bits bits = value.leading();
  return {value.negative(), false, bits.high, bits.low | (bits.sticky ? 1 : 0),
          std::int64_t{bits.exponent} - 127};
}

bound bound_of(const multiword& value) {
  if (value.is_zero()) return {false, true, 0, 0, 0};  // an exact 0 is +0
  // Least significant word first; the top word must already have its top bit set, as nothing here
  // shifts it.
  const std::vector<std::uint64_t>& w = value.words;
  const std::size_t n = w.size();
  if (n == 1) return {value.negative, false, w[0], 0, value.exponent - 64};
  const bool sticky = std::any_of(w.begin(), w.end() - 2, [](std::uint64_t x) { return x != 0; });
  // Each word dropped below the top two adds 64: three words at exponent e give e + 64.
  return {value.negative, false, w[n - 1], w[n - 2] | (sticky ? 1 : 0),
          value.exponent + 64 * static_cast<std::int64_t>(n - 2)};
}

std::uint64_t binary64_bits(const bound& b) {
  const std::uint64_t sign = b.negative ? std::uint64_t{1} << 63 : 0;
  if (b.zero) return sign;
  return round_to_binary64_bits(b.negative, b.exponent + 127, b.high, b.low);
}

std::string text_of(const bound& b, int digits) {
  // The value is below 2^(exponent + 128), so an exponent of -16574 or less gives a zero.
  if (b.zero || b.exponent + 128 <= zero_place) return b.negative ? "-0" : "0";
  return significant_text(b.negative, b.high, b.low, static_cast<std::int32_t>(b.exponent), digits);
}
