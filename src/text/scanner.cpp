#include "text/scanner.h"

#include <algorithm>
#include <limits>

namespace {
// Exponents are clamped here.  Two clamped values still add up without
// overflow, and no input that can exist comes near this many digits.
constexpr std::int64_t exponent_limit = 1'000'000'000'000'000'000;

bool is_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
int digit_value(int c) { return c - '0'; }

// Skips white space; false when the input ends first.
bool skip_space(char_source& in) {
  int c = in.peek();
  for (; is_space(c); c = in.peek()) in.advance();
  return c != char_source::end;
}

// Takes an optional sign; true for '-'.
bool take_sign(char_source& in) {
  const int c = in.peek();
  if (c != '+' && c != '-') return false;
  in.advance();
  return c == '-';
}

// Digits of any count into a magnitude that saturates at limit.
std::int64_t take_digits(char_source& in, std::int64_t limit) {
  std::int64_t value = 0;
  for (int c = in.peek(); is_digit(c); c = in.peek()) {
    value = value > limit / 10 ? limit : std::min(limit, value * 10 + digit_value(c));
    in.advance();
  }
  return value;
}

void keep_digit(decimal_number& number, int digit) {
  if (number.digit_count < max_significant_digits) {
    number.digits[number.digit_count++] = static_cast<std::uint8_t>(digit);
  } else if (digit != 0) {
    number.truncated = true;
  }
}

// The digits and the decimal point; false when there was no digit.
bool scan_significand(char_source& in, decimal_number& number) {
  bool any_digit = false;
  bool seen_point = false;
  for (int c = in.peek();; in.advance(), c = in.peek()) {
    if (c == '.' && !seen_point) {
      seen_point = true;
      continue;
    }
    if (!is_digit(c)) return any_digit;
    any_digit = true;
    const bool leading_zero = number.digit_count == 0 && c == '0';
    // A digit before the point moves the point one place right; a zero
    // between the point and the first significant digit moves it left.
    if (!seen_point && !leading_zero) {
      number.exponent = std::min(number.exponent + 1, exponent_limit);
    } else if (seen_point && leading_zero) {
      number.exponent = std::max(number.exponent - 1, -exponent_limit);
    }
    if (!leading_zero) keep_digit(number, digit_value(c));
  }
}

// An optional exponent part; false when it was started but has no digit.
bool scan_exponent(char_source& in, decimal_number& number) {
  const int c = in.peek();
  if (c != 'e' && c != 'E') return true;
  in.advance();
  const bool negative = take_sign(in);
  if (!is_digit(in.peek())) return false;
  const std::int64_t value = take_digits(in, exponent_limit);
  number.exponent += negative ? -value : value;
  return true;
}
}  // namespace

read_failure scan_decimal(char_source& in, decimal_number& number) {
  number.negative = false;
  number.truncated = false;
  number.digit_count = 0;
  number.exponent = 0;
  if (!skip_space(in)) return read_failure::end_of_input;
  number.negative = take_sign(in);
  if (!scan_significand(in, number) || !scan_exponent(in, number)) {
    return read_failure::not_a_number;
  }
  return read_failure::none;
}

integer_scan scan_integer(char_source& in) {
  if (!skip_space(in)) return {0, read_failure::end_of_input};
  const bool negative = take_sign(in);
  if (!is_digit(in.peek())) return {0, read_failure::not_a_number};
  // Saturating just past the largest magnitude keeps any digit count exact
  // enough to tell in range from out of range.
  constexpr std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 2;
  const std::int64_t magnitude = take_digits(in, limit);
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return {0, read_failure::out_of_range};
  }
  return {static_cast<std::int32_t>(value), read_failure::none};
}
