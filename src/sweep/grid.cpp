#include "sweep/grid.h"

#include <algorithm>

#include "sweep/option_error.h"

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
  const std::int64_t units =
      digits_value(parts.whole) * power_of_ten(decimals) +
      digits_value(parts.fraction) * power_of_ten(decimals - fraction_length);
  return parts.negative ? -units : units;
}

}  // namespace

decimal_ends read_decimal_ends(std::string_view low_name, std::string_view low_text,
                               std::string_view high_name, std::string_view high_text,
                               int other_digits) {
  const decimal_parts low = split_decimal(low_name, low_text);
  const decimal_parts high = split_decimal(high_name, high_text);
  decimal_ends ends;
  ends.decimals = static_cast<int>(std::max(low.fraction.size(), high.fraction.size()));
  const auto longest = static_cast<int>(std::max(low.whole.size(), high.whole.size()));
  if (longest + ends.decimals + other_digits > 18) {
    const std::string names = low_name == high_name
                                  ? std::string(low_name)
                                  : std::string(low_name) + ", " + std::string(high_name);
    throw option_error(names + ": too many digits");
  }
  ends.low = in_units(low, ends.decimals);
  ends.high = in_units(high, ends.decimals);
  return ends;
}

int decimal_digit_count(std::int64_t value) {
  int count = 1;
  for (; value >= 10; value /= 10) ++count;
  return count;
}

r_grid::r_grid(std::string_view from, std::string_view to, std::int32_t steps,
               std::string_view count_name, std::string_view single_name)
    : steps_(steps) {
  // The largest numerator, from * (K - 1) + i * (to - from), is below
  // 3 * 10^(whole digits + decimals + digits of K - 1): within 64 bits when
  // that exponent is at most 18.
  const std::int64_t intervals = steps - 1;
  const decimal_ends ends =
      single_name.empty()
          ? read_decimal_ends("--from", from, "--to", to, decimal_digit_count(intervals))
          : read_decimal_ends(single_name, from, single_name, to, decimal_digit_count(intervals));
  decimals_ = ends.decimals;
  from_units_ = ends.low;
  to_units_ = ends.high;
  if (to_units_ < from_units_) {
    throw option_error("--to is below --from: " + std::string(to) + " < " + std::string(from));
  }
  if (intervals == 0 && to_units_ != from_units_) {
    throw option_error(std::string(count_name) + " 1 gives one value of r: --to must equal --from");
  }
  intervals_ = std::max<std::int64_t>(intervals, 1);
  extra_decimals_ = intervals == 0 ? 0 : decimal_digit_count(intervals) + 1;
}

std::string r_grid::text(std::int32_t i) const {
  std::int64_t numerator = from_units_ * intervals_ + i * (to_units_ - from_units_);
  const bool negative = numerator < 0;
  if (negative) numerator = -numerator;
  const std::int64_t units = numerator / intervals_;
  std::int64_t rest = numerator % intervals_;
  const std::int64_t scale = power_of_ten(decimals_);

  // The fraction: units' last decimals_ digits, then the long division's next
  // extra_decimals_ digits, without trailing zeros.
  std::string fraction(static_cast<std::size_t>(decimals_), '0');
  std::int64_t low_units = units % scale;
  for (auto digit = fraction.rbegin(); digit != fraction.rend(); ++digit, low_units /= 10) {
    *digit = static_cast<char>('0' + low_units % 10);
  }
  for (int k = 0; k < extra_decimals_; ++k) {
    rest *= 10;
    fraction += static_cast<char>('0' + rest / intervals_);
    rest %= intervals_;
  }
  fraction.erase(std::min(fraction.find_last_not_of('0') + 1, fraction.size()));

  std::string text = negative && (units != 0 || !fraction.empty()) ? "-" : "";
  text += std::to_string(units / scale);
  if (!fraction.empty()) text += "." + fraction;
  return text;
}
