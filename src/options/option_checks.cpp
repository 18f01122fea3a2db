/*
 * Turns option text into numbers and throws option_error, with the option's name and the text,
 * when it can't. count_value reports a refusal as an empty result, while the checked functions
 * pass theirs to refuse_option, which never returns.
 */
#include "options/option_checks.h"

#include <algorithm>
#include <string>

#include "options/option_error.h"
#include "text/whole_real.h"

namespace {
// Signs, spaces and empty text fail, so c - '0' in count_value stays within 0 to 9.
bool decimal_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}
}  // namespace

void refuse_option(std::string_view name, std::string_view what, std::string_view text) {
  throw option_error(std::string(name) + ": " + std::string(what) + ": " + std::string(text));
}

std::optional<std::int64_t> count_value(std::string_view text, std::int64_t most) {
  if (!decimal_digits(text)) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : text) {
    const int digit = c - '0';
    if (value > (most - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::int64_t checked_count(std::string_view name, std::string_view text, std::int64_t least,
                           std::int64_t most) {
  // Tested first so that an empty result from count_value can then only come from its comparison
  // with most.
  if (!decimal_digits(text)) refuse_option(name, "not a number", text);
  const std::optional<std::int64_t> value = count_value(text, most);
  if (!value || *value < least) {
    refuse_option(name, "not from " + std::to_string(least) + " to " + std::to_string(most), text);
  }
  return *value;
}

extended_real checked_real(std::string_view name, std::string_view text) {
  const real_read got = read_whole_real(text);
  // Needs its own test before the general one, which would call such text not a number.
  if (got.failure == read_failure::out_of_range) refuse_option(name, "out of range", text);
  if (got.failure != read_failure::none) refuse_option(name, "not a number", text);
  return got.value;
}
