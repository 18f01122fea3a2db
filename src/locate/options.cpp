#include "locate/options.h"

#include <array>
#include <string>

#include "locate/cascade.h"
#include "locate/real_arithmetic.h"
#include "locate/windows.h"
#include "options/option_checks.h"
#include "options/option_error.h"
#include "text/significant_text.h"

const std::string_view locate_usage =
    "Usage: logistic-map-locate --cascade K [--digits D]\n"
    "       logistic-map-locate --period P [--from A] [--to B] [--digits D]\n"
    "Locates the period-doubling cascade of the logistic map to row K (period 2^K),\n"
    "or every window of period P whose superstable r lies in [A, B], each value\n"
    "enclosed and printed only to the digits its enclosure guarantees.\n";

namespace {

enum option_id { cascade, period, from, to, digits, option_count };
constexpr std::array<option_spec, option_count> option_table = {
    {{"--cascade"}, {"--period"}, {"--from"}, {"--to"}, {"--digits"}}};

int checked_int(option_id id, std::string_view text, int least, int most) {
  return static_cast<int>(checked_count(option_table[id].name, text, least, most));
}

}  // namespace

option_values locate_option_values() { return option_values(option_table); }

std::optional<locate_options> parse_locate_options(std::span<const std::string_view> arguments) {
  const std::optional<option_values> given = read_command_line(arguments, option_table);
  if (!given) return std::nullopt;
  return locate_options_from(*given);
}

locate_options locate_options_from(const option_values& texts) {
  if (texts.given(cascade) && texts.given(period)) {
    throw option_error("--cascade, --period: not both");
  }
  if (!texts.given(cascade) && !texts.given(period)) {
    throw option_error("--cascade or --period: one is needed");
  }
  if (texts.given(cascade) && (texts.given(from) || texts.given(to))) {
    throw option_error("--from, --to: only with --period");
  }
  locate_options options;
  if (texts.given(cascade)) {
    options.cascade = checked_int(cascade, *texts[cascade], 0, deepest_cascade_row);
  } else {
    options.period = checked_int(period, *texts[period], 1, longest_window_period);
    const std::string_view low = texts[from].value_or("1");
    const std::string_view high = texts[to].value_or("4");
    options.from = checked_real("--from", low);
    options.to = checked_real("--to", high);
    if (less(options.to, options.from)) {
      throw option_error("--to is below --from: " + std::string(high) + " < " + std::string(low));
    }
  }
  if (texts.given(digits)) {
    options.digits = checked_int(digits, *texts[digits], 1, most_significant_digits);
  }
  return options;
}
