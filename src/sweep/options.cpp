#include "sweep/options.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "sweep/option_error.h"
#include "sweep/whole_real.h"

const std::string_view sweep_usage =
    "Usage: logistic-map-sweep [--from R] [--to R] [--steps K] [--x0 X] [--skip N] [--points M]\n"
    "                          [--threads T] [--shard I/N] [--density COLUMNSxROWS]\n"
    "Writes x(n) of the logistic map as logistic-map computes it, for K values of r\n"
    "from --from to --to and n from N to N+M-1: a row r<TAB>x0<TAB>n<TAB>x(n) a point,\n"
    "or with --density the counts of the points in COLUMNS by ROWS cells.\n";

namespace {

constexpr std::int32_t largest_count = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t largest_density_side = 10000;

// The options' texts, in the order they are checked, with their defaults;
// no default for --threads (the processors) and --density (the table).
enum option_id { from, to, steps, x0, skip, points, threads, shard, density, option_count };
constexpr std::array<std::string_view, option_count> option_names = {
    "--from", "--to", "--steps", "--x0", "--skip", "--points", "--threads", "--shard", "--density"};
using option_texts = std::array<std::optional<std::string_view>, option_count>;

// The message for an option's value: "--steps: not a number: 1.5".
std::string refusal(std::string_view name, std::string_view what, std::string_view text) {
  return std::string(name) + ": " + std::string(what) + ": " + std::string(text);
}

// Splits --name=value into its name and value; any other argument is a name.
option_texts read_arguments(std::span<const std::string_view> arguments, bool& help) {
  option_texts texts = {"2.8", "4", "1201", "0.3", "1000", "100"};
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
    if (known == option_names.end()) throw option_error("unknown option: " + std::string(name));
    if (!value) {
      if (k + 1 == arguments.size()) throw option_error(std::string(name) + ": missing argument");
      value = arguments[++k];
    }
    texts[static_cast<std::size_t>(known - option_names.begin())] = value;
  }
  return texts;
}

// A count from 0 to 2147483647 in decimal digits, whatever its leading zeros;
// no value for any other text.
std::optional<std::int32_t> count_value(std::string_view text, bool& too_large) {
  too_large = false;
  if (text.empty() ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  text.remove_prefix(std::min(text.find_first_not_of('0'), text.size()));
  std::int64_t value = 0;
  for (const char c : text) {
    value = value * 10 + (c - '0');
    if (value > largest_count) {
      too_large = true;
      return std::nullopt;
    }
  }
  return static_cast<std::int32_t>(value);
}

std::int32_t checked_count(std::string_view name, std::string_view text, std::int32_t least) {
  bool too_large = false;
  const std::optional<std::int32_t> value = count_value(text, too_large);
  if (too_large) throw option_error(refusal(name, "too large", text));
  if (!value) throw option_error(refusal(name, "not a number", text));
  if (*value < least) {
    throw option_error(refusal(name, "must be at least " + std::to_string(least), text));
  }
  return *value;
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

}  // namespace

std::optional<sweep_options> parse_sweep_options(std::span<const std::string_view> arguments,
                                                 std::int32_t default_threads) {
  bool help = false;
  const option_texts texts = read_arguments(arguments, help);
  if (help) return std::nullopt;
  const auto text = [&texts](option_id id) { return *texts[id]; };

  const std::int32_t step_count = checked_count("--steps", text(steps), 1);
  const std::int32_t first_n = checked_count("--skip", text(skip), 0);
  const std::int32_t point_count = checked_count("--points", text(points), 1);
  if (first_n > largest_count - (point_count - 1)) {
    throw option_error("--skip, --points: step counts beyond 2147483647");
  }
  const real_read start = read_whole_real(text(x0));
  if (start.failure == read_failure::out_of_range)
    throw option_error(refusal("--x0", "out of range", text(x0)));
  if (start.failure != read_failure::none)
    throw option_error(refusal("--x0", "not a number", text(x0)));

  r_grid grid(text(from), text(to), step_count);
  const std::int32_t thread_count =
      texts[threads] ? checked_count("--threads", text(threads), 1) : default_threads;
  const sweep_shard part = texts[shard] ? checked_shard(text(shard)) : sweep_shard{};
  std::optional<density_size> matrix;
  if (texts[density]) matrix = checked_density(text(density));
  return sweep_options{std::move(grid), std::string(text(x0)), start.value, first_n,
                       point_count,     thread_count,          part,        matrix};
}
