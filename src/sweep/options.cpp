#include "sweep/options.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "text/significant_text.h"
#include "options/option_argument.h"
#include "options/option_error.h"
#include "text/whole_real.h"

const std::string_view sweep_usage =
    "Usage: logistic-map-sweep [--from R] [--to R] [--r-count K | --r R] [--x0 X] [--skip N]\n"
    "                          [--points M] [--threads T] [--shard I/N] [--digits D]\n"
    "                          [--measure | --density COLUMNSxROWS [--x-from X --x-to X]]\n"
    "Writes x(n) of the logistic map as logistic-map computes it, for K values of r\n"
    "from --from to --to and n from N to N+M-1: a row r<TAB>x0<TAB>n<TAB>x(n) a point;\n"
    "with --measure a row r<TAB>x0<TAB>n<TAB>points<TAB>period<TAB>cycle<TAB>lyapunov\n"
    "<TAB>multiplier an r; with --density the counts of the points in COLUMNS by ROWS\n"
    "cells.\n";

namespace {

constexpr std::int32_t largest_count = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t largest_density_side = 10000;

// The options' names, in the order they are checked; their defaults are
// where they are read.  --steps is the old name of --r-count; --measure
// alone takes no value.
enum option_id {
  from,
  to,
  r_count,
  steps,
  single_r,
  x0,
  skip,
  points,
  threads,
  shard,
  density,
  x_from,
  x_to,
  digits,
  measure,
  option_count
};
constexpr std::array<std::string_view, option_count> option_names = {
    "--from",    "--to",    "--r-count", "--steps",  "--r",    "--x0",     "--skip",   "--points",
    "--threads", "--shard", "--density", "--x-from", "--x-to", "--digits", "--measure"};
using option_texts = std::array<std::optional<std::string_view>, option_count>;

// The message for an option's value: "--steps: not a number: 1.5".
std::string refusal(std::string_view name, std::string_view what, std::string_view text) {
  return std::string(name) + ": " + std::string(what) + ": " + std::string(text);
}

// Splits --name=value into its name and value; any other argument is a name.
option_texts read_arguments(std::span<const std::string_view> arguments, bool& help) {
  option_texts texts{};
  for (std::size_t k = 0; k < arguments.size(); ++k) {
    auto [name, value] = split_option_argument(arguments[k]);
    if (name == "-h" || name == "--help") {
      help = true;
      return texts;
    }
    const auto known = std::find(option_names.begin(), option_names.end(), name);
    if (known == option_names.end()) throw option_error("unknown option: " + std::string(name));
    if (*known == "--measure") {
      if (value) throw option_error("--measure: takes no value: " + std::string(*value));
      value = "";
    } else if (!value) {
      if (k + 1 == arguments.size()) throw option_error(std::string(name) + ": missing argument");
      value = arguments[++k];
    }
    texts[static_cast<std::size_t>(known - option_names.begin())] = value;
  }
  return texts;
}

constexpr std::int64_t largest_skip = std::numeric_limits<std::int64_t>::max();

// A count from 0 to most in decimal digits, whatever its leading zeros; no
// value for any other text.
std::optional<std::int64_t> wide_count_value(std::string_view text, std::int64_t most,
                                             bool& too_large) {
  too_large = false;
  if (text.empty() ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  text.remove_prefix(std::min(text.find_first_not_of('0'), text.size()));
  std::int64_t value = 0;
  for (const char c : text) {
    const int digit = c - '0';
    if (value > (most - digit) / 10) {
      too_large = true;
      return std::nullopt;
    }
    value = value * 10 + digit;
  }
  return value;
}

// A count from 0 to 2147483647.
std::optional<std::int32_t> count_value(std::string_view text, bool& too_large) {
  const std::optional<std::int64_t> value = wide_count_value(text, largest_count, too_large);
  if (!value) return std::nullopt;
  return static_cast<std::int32_t>(*value);
}

std::int64_t checked_wide_count(std::string_view name, std::string_view text, std::int64_t least,
                                std::int64_t most) {
  bool too_large = false;
  const std::optional<std::int64_t> value = wide_count_value(text, most, too_large);
  if (too_large) throw option_error(refusal(name, "too large", text));
  if (!value) throw option_error(refusal(name, "not a number", text));
  if (*value < least) {
    throw option_error(refusal(name, "must be at least " + std::to_string(least), text));
  }
  return *value;
}

std::int32_t checked_count(std::string_view name, std::string_view text, std::int32_t least) {
  return static_cast<std::int32_t>(checked_wide_count(name, text, least, largest_count));
}

// Two counts from least to most on either side of the one separator.
std::optional<std::pair<std::int32_t, std::int32_t>> count_pair(std::string_view text,
                                                                char separator, std::int32_t most) {
  const std::size_t at = text.find(separator);
  if (at == text.npos) return std::nullopt;
  bool too_large = false;
  const auto first = count_value(text.substr(0, at), too_large);
  const auto second = count_value(text.substr(at + 1), too_large);
  if (!first || !second || *first < 1 || *second < 1 || *first > most || *second > most) {
    return std::nullopt;
  }
  return std::pair{*first, *second};
}

sweep_shard checked_shard(std::string_view text) {
  const auto pair = count_pair(text, '/', largest_count);
  if (!pair || pair->first > pair->second) {
    throw option_error(refusal("--shard", "not I/N with 1 <= I <= N", text));
  }
  return {pair->first, pair->second};
}

density_size checked_density(std::string_view text) {
  const auto pair = count_pair(text, 'x', largest_density_side);
  if (!pair) {
    throw option_error(refusal("--density", "not COLUMNSxROWS, each from 1 to 10000", text));
  }
  if (std::int64_t{pair->first} * pair->second > largest_density_cells) {
    throw option_error(refusal(
        "--density", "more than " + std::to_string(largest_density_cells) + " cells", text));
  }
  return {pair->first, pair->second};
}

// Options that exclude each other: the first pair given is refused.
void refuse_together(const option_texts& texts,
                     std::initializer_list<std::pair<option_id, option_id>> pairs) {
  for (const auto& [first, second] : pairs) {
    if (texts[first] && texts[second]) {
      throw option_error(std::string(option_names[first]) + ", " +
                         std::string(option_names[second]) + ": not both");
    }
  }
}

std::int32_t checked_digits(std::string_view text) {
  bool too_large = false;
  const std::optional<std::int32_t> value = count_value(text, too_large);
  if (!value || *value < 1 || *value > most_significant_digits) {
    throw option_error(refusal("--digits", "not from 1 to 21", text));
  }
  return *value;
}

}  // namespace

std::optional<sweep_options> parse_sweep_options(std::span<const std::string_view> arguments,
                                                 std::int32_t default_threads) {
  bool help = false;
  const option_texts texts = read_arguments(arguments, help);
  if (help) return std::nullopt;
  refuse_together(texts, {{r_count, steps},
                          {single_r, from},
                          {single_r, to},
                          {single_r, r_count},
                          {single_r, steps},
                          {measure, density},
                          {digits, density}});
  if ((texts[x_from] || texts[x_to]) && !texts[density]) {
    throw option_error("--x-from, --x-to: only with --density");
  }
  if (texts[x_from].has_value() != texts[x_to].has_value()) {
    throw option_error("--x-from, --x-to: the one needs the other");
  }
  const auto text = [&texts](option_id id, std::string_view fallback) {
    return texts[id].value_or(fallback);
  };

  const option_id count_name = texts[steps] ? steps : r_count;
  const std::int32_t r_values =
      texts[single_r] ? 1 : checked_count(option_names[count_name], text(count_name, "1201"), 1);
  const std::int64_t first_n = checked_wide_count("--skip", text(skip, "1000"), 0, largest_skip);
  const std::int32_t point_count = checked_count("--points", text(points, "100"), 1);
  if (first_n > largest_skip - (point_count - 1)) {
    throw option_error("--skip, --points: step counts beyond 9223372036854775807");
  }
  const std::string_view x0_text = text(x0, "0.3");
  const real_read start = read_whole_real(x0_text);
  if (start.failure == read_failure::out_of_range)
    throw option_error(refusal("--x0", "out of range", x0_text));
  if (start.failure != read_failure::none)
    throw option_error(refusal("--x0", "not a number", x0_text));

  r_grid grid = texts[single_r]
                    ? r_grid(*texts[single_r], *texts[single_r], 1, "--r", "--r")
                    : r_grid(text(from, "2.8"), text(to, "4"), r_values, option_names[count_name]);
  const std::int32_t thread_count =
      texts[threads] ? checked_count("--threads", *texts[threads], 1) : default_threads;
  const sweep_shard part = texts[shard] ? checked_shard(*texts[shard]) : sweep_shard{};
  std::optional<density_size> matrix;
  std::optional<density_window> window;
  if (texts[density]) {
    matrix = checked_density(*texts[density]);
    if (texts[x_from]) window = density_window(*texts[x_from], *texts[x_to], matrix->rows);
  }
  const std::int32_t digit_count = texts[digits] ? checked_digits(*texts[digits]) : 0;
  return sweep_options{std::move(grid),
                       std::string(x0_text),
                       start.value,
                       first_n,
                       point_count,
                       thread_count,
                       part,
                       matrix,
                       std::move(window),
                       digit_count,
                       texts[measure].has_value()};
}
