#include "locate/options.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "locate/cascade.h"
#include "locate/real_arithmetic.h"
#include "locate/windows.h"
#include "options/option_error.h"
#include "sweep/grid.h"
#include "measure/significant_text.h"
#include "reader/char_source.h"
#include "reader/number_reader.h"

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

enum option_id { cascade, period, from, to, digits, entropy, single_r, r_count, option_count };
constexpr std::array<std::string_view, option_count> option_names = {
    "--cascade", "--period", "--from", "--to", "--digits", "--entropy", "--r", "--r-count"};
// The one option that takes no value.
constexpr std::string_view flag_name = "--entropy";
using option_texts = std::array<std::optional<std::string_view>, option_count>;

[[noreturn]] void refuse(std::string_view name, std::string_view what, std::string_view text) {
  throw locate_option_error(std::string(name) + ": " + std::string(what) + ": " +
                            std::string(text));
}

// Each option once, as --name value or --name=value.
option_texts read_arguments(std::span<const std::string_view> arguments, bool& help) {
  option_texts texts{};
  for (std::size_t k = 0; k < arguments.size(); ++k) {
    std::string_view name = arguments[k];
    std::optional<std::string_view> value;
    if (const std::size_t equals = name.find('='); name.starts_with("--") && equals != name.npos) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
    }
    if (name == "-h" || name == "--help") {
      help = true;
      return texts;
    }
    const auto known = std::find(option_names.begin(), option_names.end(), name);
    if (known == option_names.end()) {
      throw locate_option_error("unknown option: " + std::string(name));
    }
    if (name == flag_name) {
      if (value) throw locate_option_error(std::string(name) + ": takes no value");
      value = "";
    } else if (!value) {
      if (k + 1 == arguments.size()) {
        throw locate_option_error(std::string(name) + ": missing argument");
      }
      value = arguments[++k];
    }
    texts[static_cast<std::size_t>(known - option_names.begin())] = value;
  }
  return texts;
}

// A whole number from least to most in decimal digits.
int checked_count(option_id id, std::string_view text, int least, int most) {
  const std::string_view name = option_names[id];
  if (text.empty() || !std::all_of(text.begin(), text.end(),
                                   [](char c) { return c >= '0' && c <= '9'; })) {
    refuse(name, "not a number", text);
  }
  std::int64_t value = 0;
  for (const char c : text) value = std::min<std::int64_t>(value * 10 + (c - '0'), most + 1);
  if (value < least || value > most) {
    std::string range("not from ");
    range.append(std::to_string(least)).append(" to ").append(std::to_string(most));
    refuse(name, range, text);
  }
  return static_cast<int>(value);
}

// The program's own reader, which must take the whole text.
extended_real checked_real(option_id id, std::string_view text) {
  string_source in(text);
  const real_read got = read_real(in);
  const bool whole = !text.empty() && text.front() != ' ' && text.front() != '\t' &&
                     in.rest().empty();
  if (got.failure == read_failure::out_of_range) refuse(option_names[id], "out of range", text);
  if (!whole || got.failure != read_failure::none) refuse(option_names[id], "not a number", text);
  return got.value;
}

// The values of r as the sweep spaces them, each from 0 to 4.
std::vector<std::string> entropy_grid(const option_texts& texts) {
  if (texts[single_r] && (texts[r_count] || texts[from] || texts[to])) {
    throw locate_option_error("--r: not with --r-count, --from or --to");
  }
  if (!texts[single_r] && !texts[r_count]) {
    throw locate_option_error("--entropy: --r or --r-count is needed");
  }
  std::vector<std::string> values;
  try {
    const r_grid grid =
        texts[single_r]
            ? r_grid(*texts[single_r], *texts[single_r], 1, "--r", "--r")
            : r_grid(texts[from].value_or("1"), texts[to].value_or("4"),
                     checked_count(r_count, *texts[r_count], 1, 1000000));
    for (std::int32_t i = 0; i < grid.size(); ++i) values.push_back(grid.text(i));
  } catch (const option_error& refused) {
    throw locate_option_error(refused.what());
  }
  for (const std::string& text : values) {
    const extended_real r = checked_real(texts[single_r] ? single_r : from, text);
    if (less(r, real_of(0)) || less(real_of(4), r)) {
      refuse(texts[single_r] ? option_names[single_r] : "--from, --to", "not from 0 to 4", text);
    }
  }
  return values;
}

locate_options entropy_options(const option_texts& texts) {
  locate_options options;
  options.entropy = true;
  options.r_texts = entropy_grid(texts);
  if (texts[digits]) {
    options.digits = checked_count(digits, *texts[digits], 1, most_significant_digits);
  }
  return options;
}

}  // namespace

std::optional<locate_options> parse_locate_options(std::span<const std::string_view> arguments) {
  bool help = false;
  const option_texts texts = read_arguments(arguments, help);
  if (help) return std::nullopt;
  const int commands = (texts[cascade] ? 1 : 0) + (texts[period] ? 1 : 0) + (texts[entropy] ? 1 : 0);
  if (commands > 1) {
    throw locate_option_error(texts[entropy] ? "--cascade, --period, --entropy: one only"
                                             : "--cascade, --period: not both");
  }
  if (commands == 0) throw locate_option_error("--cascade or --period: one is needed");
  if (!texts[entropy] && (texts[single_r] || texts[r_count])) {
    throw locate_option_error("--r, --r-count: only with --entropy");
  }
  if (texts[entropy]) return entropy_options(texts);
  if (texts[cascade] && (texts[from] || texts[to])) {
    throw locate_option_error("--from, --to: only with --period");
  }
  locate_options options;
  if (texts[cascade]) {
    options.cascade = checked_count(cascade, *texts[cascade], 0, deepest_cascade_row);
  } else {
    options.period = checked_count(period, *texts[period], 1, longest_window_period);
    const std::string_view low = texts[from].value_or("1");
    const std::string_view high = texts[to].value_or("4");
    options.from = checked_real(from, low);
    options.to = checked_real(to, high);
    // Against a default the range is only empty: the user gave one bound.
    if (texts[from] && texts[to] && less(options.to, options.from)) {
      throw locate_option_error("--to is below --from: " + std::string(high) + " < " +
                                std::string(low));
    }
  }
  if (texts[digits]) {
    options.digits = checked_count(digits, *texts[digits], 1, most_significant_digits);
  }
  return options;
}
