/*
 * Reads decimal end points as exact integers in units of 10^-decimals, with no binary rounding.
 * read_decimal_ends gives both ends as 64-bit integers for callers that do their own arithmetic,
 * while r_grid keeps them as big integers. The r_grid constructor checks the ends and stores the
 * start, the span and the number of intervals; text then computes each grid value from these
 * alone, so values can be asked for in any order.
 */
#include "sweep/grid.h"

#include <algorithm>

#include "options/option_error.h"

namespace {

// A decimal number without exponent: sign, whole digits without their
// leading zeros, and fraction digits as written.
struct decimal_parts {
  bool negative = false;
  std::string_view whole;
  std::string_view fraction;
};

bool all_digits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Accepts forms such as "5.", ".5" and "+1", and throws for "", "-", ".", "1e3" and "1.2.3". The
// parts are views into text, which must outlive them.
decimal_parts split_decimal(std::string_view name, std::string_view text) {
  decimal_parts parts;
  std::string_view rest = text;
  if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
    parts.negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  const std::size_t point = rest.find('.');
  parts.whole = rest.substr(0, point);
  if (point != std::string_view::npos) parts.fraction = rest.substr(point + 1);
  if (!all_digits(parts.whole) || !all_digits(parts.fraction) ||
      parts.whole.size() + parts.fraction.size() == 0) {
    throw option_error(std::string(name) + ": not a number: " + std::string(text));
  }
  // For a whole part that is empty or all zeros the search gives npos, and the minimum then
  // removes everything: "000" becomes empty, which counts as no digits and has the value 0.
  parts.whole.remove_prefix(std::min(parts.whole.find_first_not_of('0'), parts.whole.size()));
  return parts;
}

std::int64_t power_of_ten(int exponent) {
  std::int64_t power = 1;
  for (int k = 0; k < exponent; ++k) power *= 10;
  return power;
}

std::int64_t digits_value(std::string_view digits) {
  std::int64_t value = 0;
  for (const char c : digits) value = value * 10 + (c - '0');
  return value;
}

// The number in units of 10^-decimals, decimals at least its fraction's length.
std::int64_t in_units(const decimal_parts& parts, int decimals) {
  const auto fraction_length = static_cast<int>(parts.fraction.size());
  // With decimals 3, "1.25" is 1 * 1000 + 25 * 10 = 1250. The digit limit in read_decimal_ends
  // keeps this within 64 bits.
  const std::int64_t units =
      digits_value(parts.whole) * power_of_ten(decimals) +
      digits_value(parts.fraction) * power_of_ten(decimals - fraction_length);
  return parts.negative ? -units : units;
}

// The magnitude in units of 10^-decimals, decimals at least its fraction's length.
small_big_integer wide_units(const decimal_parts& parts, int decimals) {
  small_big_integer units;
  for (const char c : parts.whole) units.multiply_add(10, static_cast<std::uint32_t>(c - '0'));
  for (const char c : parts.fraction) units.multiply_add(10, static_cast<std::uint32_t>(c - '0'));
  // Zeros fill up the fraction, so that both ends share one unit: "1.25" gives 125, then 1250 for
  // decimals 3.
  for (auto k = static_cast<int>(parts.fraction.size()); k < decimals; ++k)
    units.multiply_add(10, 0);
  return units;
}

// A sign and a magnitude, the sign off for zero.
struct signed_units {
  bool negative;
  small_big_integer magnitude;
};

signed_units signed_in_units(const decimal_parts& parts, int decimals) {
  const small_big_integer magnitude = wide_units(parts, decimals);
  // With "-0.0" counted as not negative, less can decide on the signs alone when they differ.
  return {parts.negative && !magnitude.is_zero(), magnitude};
}

bool less(const signed_units& a, const signed_units& b) {
  if (a.negative != b.negative) return a.negative;
  // Of two negative numbers the one with the larger magnitude is less, so the operands change
  // places.
  return a.negative ? compare(b.magnitude, a.magnitude) < 0 : compare(a.magnitude, b.magnitude) < 0;
}

// to - from, for to >= from.
small_big_integer difference(const signed_units& to, const signed_units& from) {
  small_big_integer result = to.magnitude;
  if (to.negative != from.negative) {
    result.add(from.magnitude);  // to >= 0 > from
  } else if (!to.negative) {
    result.subtract(from.magnitude);
  } else {
    // From -3 to -1 is 3 - 1 = 2: the larger magnitude is now that of from.
    result = from.magnitude;
    result.subtract(to.magnitude);
  }
  return result;
}

// "--from, --to", or the one name that gave both ends.
std::string names_of(std::string_view low_name, std::string_view high_name) {
  return low_name == high_name ? std::string(low_name)
                               : std::string(low_name) + ", " + std::string(high_name);
}

}  // namespace

// Gives both ends in the finer of their two units: "0.25" and "1.5" become 25 and 150 with
// decimals 2. The order of the ends is left to the caller to check. other_digits reserves room for
// a factor the caller will multiply by.
decimal_ends read_decimal_ends(std::string_view low_name, std::string_view low_text,
                               std::string_view high_name, std::string_view high_text,
                               int other_digits) {
  const decimal_parts low = split_decimal(low_name, low_text);
  const decimal_parts high = split_decimal(high_name, high_text);
  decimal_ends ends;
  ends.decimals = static_cast<int>(std::max(low.fraction.size(), high.fraction.size()));
  const auto longest = static_cast<int>(std::max(low.whole.size(), high.whole.size()));
  // A product with a factor of other_digits digits then stays below 10^18, which an int64 holds.
  if (longest + ends.decimals + other_digits > 18) {
    throw option_error(names_of(low_name, high_name) + ": too many digits");
  }
  ends.low = in_units(low, ends.decimals);
  ends.high = in_units(high, ends.decimals);
  return ends;
}

// Values from 0 to 9 count as one digit.
int decimal_digit_count(std::int64_t value) {
  int count = 1;
  for (; value >= 10; value /= 10) ++count;
  return count;
}

r_grid::r_grid(std::string_view from, std::string_view to, std::int32_t steps,
               std::string_view count_name, std::string_view single_name)
    : steps_(steps) {
  const std::string_view from_name = single_name.empty() ? "--from" : single_name;
  const std::string_view to_name = single_name.empty() ? "--to" : single_name;
  const decimal_parts low = split_decimal(from_name, from);
  const decimal_parts high = split_decimal(to_name, to);
  decimals_ = static_cast<int>(std::max(low.fraction.size(), high.fraction.size()));
  // The largest numerator, from * (K - 1) + i * (to - from), is below
  // 3 * 10^(whole digits + decimals + digits of K - 1): within 128 bits when
  // that exponent is at most 38.
  const std::int64_t intervals = steps - 1;
  const auto longest = static_cast<int>(std::max(low.whole.size(), high.whole.size()));
  if (longest + decimals_ + decimal_digit_count(intervals) > 38) {
    throw option_error(names_of(from_name, to_name) + ": too many digits");
  }
  const signed_units low_units = signed_in_units(low, decimals_);
  const signed_units high_units = signed_in_units(high, decimals_);
  if (less(high_units, low_units)) {
    throw option_error("--to is below --from: " + std::string(to) + " < " + std::string(from));
  }
  from_negative_ = low_units.negative;
  from_units_ = low_units.magnitude;
  span_units_ = difference(high_units, low_units);
  if (intervals == 0 && !span_units_.is_zero()) {
    throw option_error(std::string(count_name) + " 1 gives one value of r: --to must equal --from");
  }
  // At least 1, because text divides by it. With a single step, text(0) is then from * 1 / 1, the
  // start itself.
  intervals_ = static_cast<std::uint32_t>(std::max<std::int64_t>(intervals, 1));
  // Neighbouring values differ by at least 1 / (K - 1) of a unit unless the span is zero. Cutting
  // off after these digits loses less than a tenth of that, so different values keep different
  // texts.
  extra_decimals_ = intervals == 0 ? 0 : decimal_digit_count(intervals) + 1;
}

// From 2.5 to 4 in 5 steps, the units are 25 with a span of 15 over 4 intervals. For i = 1 the
// numerator is 100 + 15 = 115, which gives 28 units and rest 3; the division goes on with 7 and 5,
// for "2.875". The first and last i divide without a rest and give the two ends exactly.
std::string r_grid::text(std::int32_t i) const {
  // numerator = from * (K - 1) + i * (to - from), in sign and magnitude.
  small_big_integer from_part = from_units_;
  from_part.multiply_add(intervals_, 0);
  small_big_integer numerator = span_units_;
  numerator.multiply_add(static_cast<std::uint32_t>(i), 0);
  bool negative = false;
  if (!from_negative_) {
    numerator.add(from_part);
  } else if (compare(numerator, from_part) < 0) {
    negative = true;
    from_part.subtract(numerator);
    numerator = from_part;
  } else {
    numerator.subtract(from_part);
  }
  std::uint64_t rest =
      numerator.divide_with_remainder(intervals_);  // numerator now holds the units

  // The fraction: the units' last decimals_ digits, then the long division's
  // next extra_decimals_ digits, without trailing zeros.
  std::string digits = numerator.decimal();
  const auto decimals = static_cast<std::size_t>(decimals_);
  // Leaves at least one digit before the point: 5 units with 2 decimals become "005", split into
  // "0" and "05".
  if (digits.size() <= decimals) digits.insert(0, decimals + 1 - digits.size(), '0');
  std::string fraction = digits.substr(digits.size() - decimals);
  digits.resize(digits.size() - decimals);
  for (int k = 0; k < extra_decimals_; ++k) {
    // rest is below intervals_, so each quotient is a single digit and the product stays far
    // within 64 bits.
    rest *= 10;
    fraction += static_cast<char>('0' + rest / intervals_);
    rest %= intervals_;
  }
  // If the fraction is all zeros, npos + 1 wraps to 0 and the whole fraction goes.
  fraction.erase(std::min(fraction.find_last_not_of('0') + 1, fraction.size()));

  // A negative value too small for the digits kept is cut to zero and must not print as "-0".
  std::string text = negative && (digits != "0" || !fraction.empty()) ? "-" : "";
  text += digits;
  if (!fraction.empty()) text += "." + fraction;
  return text;
}
