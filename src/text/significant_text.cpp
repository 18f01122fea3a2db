#include "text/significant_text.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "text/big_integer.h"

namespace {

void multiply_by_power_of_10(big_integer& value, std::uint32_t exponent) {
  value.multiply_by_power_of_5(exponent);
  value.shift_left(exponent);
}

big_integer from_words(std::uint64_t high, std::uint64_t low) {
  big_integer value(high);
  for (const std::uint64_t word : {low >> 32, low & 0xFFFFFFFFu}) {
    value.shift_left(32);
    value.multiply_add(1, static_cast<std::uint32_t>(word));
  }
  return value;
}

std::uint64_t power_of_10(int exponent) {
  std::uint64_t power = 1;
  for (int k = 0; k < exponent; ++k) power *= 10;
  return power;
}

// The digits of a value and the decimal exponent of the first:
// 0.d1 d2 ... 10^(point) with d1 != 0 ... written as d1.d2... 10^exponent.
struct decimal_digits {
  std::string digits;
  int exponent;
};

// The first `digits` digits of numerator / denominator, rounded to nearest
// with ties to even, for a quotient whose leading digit is worth
// 10^exponent: none when the guess of exponent is wrong.
bool round_digits(big_integer numerator, const big_integer& denominator, int digits, int exponent,
                  decimal_digits& out) {
  // At most 18 digits in the first quotient, so that it stays below 2^64
  // even when the guess is one too small.
  const int first = std::min(digits, 18);
  const int scale = first - 1 - exponent;
  big_integer divisor = denominator;
  if (scale >= 0) {
    multiply_by_power_of_10(numerator, static_cast<std::uint32_t>(scale));
  } else {
    multiply_by_power_of_10(divisor, static_cast<std::uint32_t>(-scale));
  }
  const std::uint64_t leading = numerator.divide(divisor);
  if (leading < power_of_10(first - 1) || leading >= power_of_10(first)) return false;
  std::string text = std::to_string(leading);
  for (int left = digits - first; left > 0;) {
    const int chunk = std::min(left, 9);
    numerator.multiply_add(static_cast<std::uint32_t>(power_of_10(chunk)), 0);
    std::string part = std::to_string(numerator.divide(divisor));
    text += std::string(static_cast<std::size_t>(chunk) - part.size(), '0') + part;
    left -= chunk;
  }
  // The rest against half the divisor: twice the remainder against it.
  numerator.shift_left(1);
  const int side = compare(numerator, divisor);
  if (side > 0 || (side == 0 && (text.back() - '0') % 2 == 1)) {
    auto digit = text.rbegin();
    for (; digit != text.rend() && *digit == '9'; ++digit) *digit = '0';
    if (digit == text.rend()) {
      text.insert(text.begin(), '1');
      text.pop_back();
      ++exponent;
    } else {
      ++*digit;
    }
  }
  out = {std::move(text), exponent};
  return true;
}

// %g: scientific when the exponent is below -4 or at least the precision,
// fixed otherwise; trailing zeros and a trailing point removed.
std::string g_style(const decimal_digits& d, int precision) {
  std::string text;
  std::string digits = d.digits;
  if (d.exponent < -4 || d.exponent >= precision) {
    text = digits.substr(0, 1) + "." + digits.substr(1);
  } else if (d.exponent >= 0) {
    const auto whole = static_cast<std::size_t>(d.exponent) + 1;
    text = digits.substr(0, whole) + "." + digits.substr(whole);
  } else {
    text = "0." + std::string(static_cast<std::size_t>(-d.exponent - 1), '0') + digits;
  }
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  if (d.exponent < -4 || d.exponent >= precision) {
    const int magnitude = d.exponent < 0 ? -d.exponent : d.exponent;
    const std::string exponent_digits = std::to_string(magnitude);
    text += d.exponent < 0 ? "e-" : "e+";
    if (exponent_digits.size() < 2) text += '0';
    text += exponent_digits;
  }
  return text;
}

}  // namespace

std::string significant_text(bool negative, std::uint64_t high, std::uint64_t low,
                             std::int32_t exponent, int digits) {
  const std::string sign = negative ? "-" : "";
  if (high == 0 && low == 0) return sign + "0";
  big_integer numerator = from_words(high, low);
  big_integer denominator(1);
  if (exponent >= 0) {
    numerator.shift_left(static_cast<std::size_t>(exponent));
  } else {
    denominator.shift_left(static_cast<std::size_t>(-exponent));
  }
  // The leading bit's place, times log10(2) = 0.30102999566... (as
  // 1292913986 / 2^32), gives the leading digit's place or one below it.
  const std::int64_t bit_place =
      (high != 0 ? 127 - std::countl_zero(high) : 63 - std::countl_zero(low)) +
      std::int64_t{exponent};
  const auto guess = static_cast<int>(bit_place * 1292913986 >> 32);
  decimal_digits d;
  if (!round_digits(numerator, denominator, digits, guess, d) &&
      !round_digits(numerator, denominator, digits, guess + 1, d)) {
    round_digits(numerator, denominator, digits, guess - 1, d);
  }
  return sign + g_style(d, digits);
}

std::string significant_text(extended_real x, int digits) {
  const extended_fields f = fields_of(x);
  const std::string sign = f.negative ? "-" : "";
  if (f.biased_exponent == extended_max_biased_exponent) {
    return sign + ((f.significand << 1) == 0 ? "inf" : "nan");
  }
  // Normal: significand 2^(biased - bias - 63); subnormal: 2^(1 - bias - 63).
  const int biased = f.biased_exponent != 0 ? f.biased_exponent : 1;
  return significant_text(f.negative, 0, f.significand, biased - extended_exponent_bias - 63,
                          digits);
}
