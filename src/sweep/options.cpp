/*
 * Turns the texts of the sweep's options into one checked sweep_options value. parse_sweep_options
 * reads the arguments against option_table and hands the texts to sweep_options_from, which
 * callers that set options by name can also enter directly, so both routes meet the same checks.
 * There, clashes between options are refused first, then each value is converted in turn, and a
 * refusal leaves as an exception before any result exists. The option_id enumerators are the
 * indices that tie the table, the texts and the names in messages together.
 */
#include "sweep/options.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "options/option_checks.h"
#include "options/option_error.h"
#include "text/significant_text.h"

// The extern declaration in the header gives this const external linkage; without it the name
// would be local to this file.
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

constexpr std::int64_t largest_count = std::numeric_limits<std::int32_t>::max();
// The refusal in checked_density spells this number out, so the two change together.
constexpr std::int32_t largest_density_side = 10000;

// The options, in the order they are checked; their defaults are where
// they are read.  --steps is the old name of --r-count; --measure alone
// takes no value.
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
  // Stays last: its value, 15, is the size of option_table.
  option_count
};
// Rows stand in the order of option_id, since name_of and the lookups index by it; a row left out
// in the middle would shift every later name onto the wrong id.
constexpr std::array<option_spec, option_count> option_table = {{{"--from"},
                                                                 {"--to"},
                                                                 {"--r-count"},
                                                                 {"--steps"},
                                                                 {"--r"},
                                                                 {"--x0"},
                                                                 {"--skip"},
                                                                 {"--points"},
                                                                 {"--threads"},
                                                                 {"--shard"},
                                                                 {"--density"},
                                                                 {"--x-from"},
                                                                 {"--x-to"},
                                                                 {"--digits"},
                                                                 {"--measure", false}}};

std::string_view name_of(option_id id) { return option_table[id].name; }

constexpr std::int64_t largest_skip = std::numeric_limits<std::int64_t>::max();

std::int32_t checked_int32(option_id id, std::string_view text, std::int64_t least,
                           std::int64_t most = largest_count) {
  // The cast loses nothing as long as most is no larger than largest_count.
  return static_cast<std::int32_t>(checked_count(name_of(id), text, least, most));
}

// Two counts from 1 to most on either side of the one separator.
std::optional<std::pair<std::int32_t, std::int32_t>> count_pair(std::string_view text,
                                                                char separator, std::int32_t most) {
  const std::size_t at = text.find(separator);
  if (at == text.npos) return std::nullopt;
  const auto first = count_value(text.substr(0, at), most);
  const auto second = count_value(text.substr(at + 1), most);
  // count_value is given only an upper bound, so zero is turned away here.
  if (!first || !second || *first < 1 || *second < 1) return std::nullopt;
  return std::pair{static_cast<std::int32_t>(*first), static_cast<std::int32_t>(*second)};
}

sweep_shard checked_shard(std::string_view text) {
  const auto pair = count_pair(text, '/', largest_count);
  // 2/2 passes and 3/2 does not. The return below reads pair unconditionally, so it relies on
  // refuse_option not returning.
  if (!pair || pair->first > pair->second) {
    refuse_option("--shard", "not I/N with 1 <= I <= N", text);
  }
  return {pair->first, pair->second};
}

density_size checked_density(std::string_view text) {
  const auto pair = count_pair(text, 'x', largest_density_side);
  if (!pair) refuse_option("--density", "not COLUMNSxROWS, each from 1 to 10000", text);
  // Two sides within their own limit can still be too many cells together: 4096x4096 is exactly
  // 2^24 and passes, 10000x1678 is 16780000 and is refused.
  if (std::int64_t{pair->first} * pair->second > largest_density_cells) {
    refuse_option("--density", "more than " + std::to_string(largest_density_cells) + " cells",
                  text);
  }
  return {pair->first, pair->second};
}

// Options that exclude each other: the first pair given is refused.
void refuse_together(const option_values& given,
                     std::initializer_list<std::pair<option_id, option_id>> pairs) {
  for (const auto& [first, second] : pairs) {
    if (given.given(first) && given.given(second)) {
      throw option_error(std::string(name_of(first)) + ", " + std::string(name_of(second)) +
                         ": not both");
    }
  }
}

}  // namespace

option_values sweep_option_values() { return option_values(option_table); }

std::optional<sweep_options> parse_sweep_options(std::span<const std::string_view> arguments,
                                                 std::int32_t default_threads) {
  const std::optional<option_values> given = read_command_line(arguments, option_table);
  if (!given) return std::nullopt;
  return sweep_options_from(*given, default_threads);
}

sweep_options sweep_options_from(const option_values& texts, std::int32_t default_threads) {
  // Comes before any value is read, so --r 3 --from abc is refused as a clash, not for its abc.
  // With several clashes the order of this list decides which one is reported.
  refuse_together(texts, {{r_count, steps},
                          {single_r, from},
                          {single_r, to},
                          {single_r, r_count},
                          {single_r, steps},
                          {measure, density},
                          {digits, density}});
  if ((texts.given(x_from) || texts.given(x_to)) && !texts.given(density)) {
    throw option_error("--x-from, --x-to: only with --density");
  }
  // From here on x_from given implies x_to given, which the window below relies on when it tests
  // only x_from.
  if (texts.given(x_from) != texts.given(x_to)) {
    throw option_error("--x-from, --x-to: the one needs the other");
  }
  const auto text = [&texts](option_id id, std::string_view fallback) {
    return texts[id].value_or(fallback);
  };

  // Messages about the count then name the spelling that was typed; both cannot be given at this
  // point.
  const option_id count_name = texts.given(steps) ? steps : r_count;
  const std::int32_t r_values =
      texts.given(single_r) ? 1 : checked_int32(count_name, text(count_name, "1201"), 1);
  const std::int64_t first_n = checked_count(name_of(skip), text(skip, "1000"), 0, largest_skip);
  const std::int32_t point_count = checked_int32(points, text(points, "100"), 1);
  // The last n is first_n + point_count - 1; subtracting on the right avoids overflowing that sum.
  // With 1 point a skip of 9223372036854775807 passes, with 2 the bound is one lower and it is
  // refused.
  if (first_n > largest_skip - (point_count - 1)) {
    throw option_error("--skip, --points: step counts beyond 9223372036854775807");
  }
  const std::string_view x0_text = text(x0, "0.3");
  const extended_real start = checked_real(name_of(x0), x0_text);

  // A single r is a grid whose two ends are the same text, which meets r_grid's demand that one
  // step has equal ends.
  r_grid grid = texts.given(single_r)
                    ? r_grid(*texts[single_r], *texts[single_r], 1, "--r", "--r")
                    : r_grid(text(from, "2.8"), text(to, "4"), r_values, name_of(count_name));
  const std::int32_t thread_count =
      texts.given(threads) ? checked_int32(threads, *texts[threads], 1) : default_threads;
  // The default shard is 1/1, and i mod 1 = 0 holds for every index, so it covers the whole grid.
  const sweep_shard part = texts.given(shard) ? checked_shard(*texts[shard]) : sweep_shard{};
  std::optional<density_size> matrix;
  std::optional<density_window> window;
  if (texts.given(density)) {
    matrix = checked_density(*texts[density]);
    // Needs matrix set first, for its rows.
    if (texts.given(x_from)) window = density_window(*texts[x_from], *texts[x_to], matrix->rows);
  }
  // A typed 0 is refused, so 0 can only mean that --digits was not given.
  const std::int32_t digit_count =
      texts.given(digits) ? checked_int32(digits, *texts[digits], 1, most_significant_digits) : 0;
  // Filled by position, in the order of sweep_options' members: swapping neighbours of one type,
  // such as point_count and thread_count, would still compile. x0_text is copied because it only
  // views the caller's text.
  return sweep_options{std::move(grid),
                       std::string(x0_text),
                       start,
                       first_n,
                       point_count,
                       thread_count,
                       part,
                       matrix,
                       std::move(window),
                       digit_count,
                       texts.given(measure)};
}
