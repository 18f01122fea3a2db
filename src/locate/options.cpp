/*
 * Turns the command line into one checked locate_options: read_command_line collects the texts by
 * option_table, then locate_options_from settles which command was asked for, refuses options that
 * do not belong to it and converts the rest. The entropy command branches off to entropy_options,
 * which keeps its r values as text, while the window range is stored as numbers. Contradictions
 * are thrown as option_error; an empty optional from parse_locate_options makes the program print
 * the usage text instead.
 */
#include "locate/options.h"

#include <array>
#include <string>

#include "locate/cascade.h"
#include "locate/real_arithmetic.h"
#include "locate/windows.h"
#include "options/option_checks.h"
#include "options/option_error.h"
#include "sweep/grid.h"
#include "text/significant_text.h"

const std::string_view locate_usage =
    "Usage: logistic-map-locate --cascade K [--digits D]\n"
    "       logistic-map-locate --period P [--from A] [--to B] [--digits D]\n"
    "       logistic-map-locate --entropy (--r R | --r-count N [--from A] [--to B]) [--digits D]\n"
    "Locates the period-doubling cascade of the logistic map to row K (period 2^K),\n"
    "or every window of period P whose superstable r lies in [A, B], each value\n"
    "enclosed and printed only to the digits its enclosure guarantees; or gives\n"
    "the topological entropy at r = R, or at N values from A to B, to the digits\n"
    "its bounds guarantee.\n";

namespace {

// These ids index option_table, so both must keep the same order; option_count stays last, as it
// gives the array its size.
enum option_id { cascade, period, from, to, digits, entropy, single_r, r_count, option_count };
constexpr std::array<option_spec, option_count> option_table = {{{"--cascade"},
                                                                 {"--period"},
                                                                 {"--from"},
                                                                 {"--to"},
                                                                 {"--digits"},
                                                                 {"--entropy", false},
                                                                 {"--r"},
                                                                 {"--r-count"}}};

int checked_int(option_id id, std::string_view text, int least, int most) {
  return static_cast<int>(checked_count(option_table[id].name, text, least, most));
}

// The values of r as the sweep spaces them, each from 0 to 4.
std::vector<std::string> entropy_grid(const option_values& texts) {
  if (texts.given(single_r) && (texts.given(r_count) || texts.given(from) || texts.given(to))) {
    throw option_error("--r: not with --r-count, --from or --to");
  }
  if (!texts.given(single_r) && !texts.given(r_count)) {
    throw option_error("--entropy: --r or --r-count is needed");
  }
  // A single r goes through the grid as a range from R to R with one value, so both forms share
  // the loop and the range check below. Missing bounds become 1 and 4.
  const r_grid grid =
      texts.given(single_r)
          ? r_grid(*texts[single_r], *texts[single_r], 1, "--r", "--r")
          : r_grid(texts[from].value_or("1"), texts[to].value_or("4"),
                   static_cast<std::int32_t>(checked_int(r_count, *texts[r_count], 1, 1000000)));
  std::vector<std::string> values;
  for (std::int32_t i = 0; i < grid.size(); ++i) values.push_back(grid.text(i));
  const std::string_view name = texts.given(single_r) ? "--r" : "--from, --to";
  for (const std::string& text : values) {
    // The text is what the options carry onward, so the range is tested on the value read back
    // from it. Both tests are strict: 0 and 4 themselves pass.
    const extended_real r = checked_real(name, text);
    if (less(r, real_of(0)) || less(real_of(4), r)) refuse_option(name, "not from 0 to 4", text);
  }
  return values;
}

locate_options entropy_options(const option_values& texts) {
  locate_options options;
  options.entropy = true;
  options.r_texts = entropy_grid(texts);
  if (texts.given(digits)) {
    options.digits = checked_int(digits, *texts[digits], 1, most_significant_digits);
  }
  return options;
}

}  // namespace

option_values locate_option_values() { return option_values(option_table); }

std::optional<locate_options> parse_locate_options(std::span<const std::string_view> arguments) {
  const std::optional<option_values> given = read_command_line(arguments, option_table);
  if (!given) return std::nullopt;
  return locate_options_from(*given);
}

locate_options locate_options_from(const option_values& texts) {
  // Counted by presence, not by value: --cascade 0 still counts as a command, and --cascade 5
  // --period 3 gives 2 and is refused.
  const int commands = (texts.given(cascade) ? 1 : 0) + (texts.given(period) ? 1 : 0) +
                       (texts.given(entropy) ? 1 : 0);
  if (commands > 1) {
    throw option_error(texts.given(entropy) ? "--cascade, --period, --entropy: one only"
                                            : "--cascade, --period: not both");
  }
  if (commands == 0) throw option_error("--cascade or --period: one is needed");
  if (!texts.given(entropy) && (texts.given(single_r) || texts.given(r_count))) {
    throw option_error("--r, --r-count: only with --entropy");
  }
  // This must return before the next checks, which would otherwise treat an entropy request as a
  // window search and demand a period.
  if (texts.given(entropy)) return entropy_options(texts);
  if (texts.given(cascade) && (texts.given(from) || texts.given(to))) {
    throw option_error("--from, --to: only with --period");
  }
  locate_options options;
  if (texts.given(cascade)) {
    // Row 0 is a valid request: options.cascade is an optional, so a stored 0 still selects the
    // cascade in located_text.
    options.cascade = checked_int(cascade, *texts[cascade], 0, deepest_cascade_row);
  } else {
    options.period = checked_int(period, *texts[period], 1, longest_window_period);
    // The bounds stay as text beside their numbers so that the message below can quote them;
    // --from 3 --to 3 passes, --from 3.5 --to 3 is refused.
    const std::string_view low = texts[from].value_or("1");
    const std::string_view high = texts[to].value_or("4");
    options.from = checked_real("--from", low);
    options.to = checked_real("--to", high);
    // Against a default the range is only empty: the user gave one bound.
    if (texts.given(from) && texts.given(to) && less(options.to, options.from)) {
      throw option_error("--to is below --from: " + std::string(high) + " < " + std::string(low));
    }
  }
  if (texts.given(digits)) {
    options.digits = checked_int(digits, *texts[digits], 1, most_significant_digits);
  }
  return options;
}
