/*
 * Turns a request's named parameters into options the sweep or the locator can run with, or throws
 * option_error. Each public function states the names it takes and hands the parameters to
 * sweep_values, which refuses other names; the option code then parses the values. For the sweep,
 * the parsed options are next held against frame_limits, so a request that is too large is refused
 * by arithmetic alone, before a step of the map is computed.
 */
#include "explore/frame_request.h"

#include <algorithm>
#include <array>
#include <string>

#include "explore/measure_body.h"
#include "options/option_error.h"

namespace {

// The sweep's options from the parameters, each by its name with the dashes
// before it, so that a value is never taken for an option; a name outside
// allowed is refused.
template <std::size_t count>
option_values sweep_values(const query_parameters& parameters,
                           const std::array<std::string_view, count>& allowed,
                           option_values values = sweep_option_values()) {
  for (const auto& [name, value] : parameters) {
    if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) {
      throw option_error("unknown parameter: " + name);
    }
    values.set("--" + name, value);
  }
  return values;
}

// names heads the message, to tell the client which options to lower. The cost is the number of r
// values times the steps of each: 1200 values with 2000 steps skipped and 1000 points kept take
// 1200 x 3000 = 3,600,000. A total equal to the limit passes.
void check_steps(const sweep_options& options, const frame_limits& limits, std::string_view names) {
  // The sweep's skip goes to 2^63 - 1, where the product below would overflow.
  if (options.skip > limits.steps) {
    throw option_error(std::string(names) + ": " + std::to_string(options.skip) +
                       " steps skipped, more than the " + std::to_string(limits.steps) +
                       " a request may take");
  }
  const std::int64_t steps = std::int64_t{options.grid.size()} * (options.skip + options.points);
  if (steps > limits.steps) {
    throw option_error(std::string(names) + ": " + std::to_string(steps) +
                       " steps, more than the " + std::to_string(limits.steps) +
                       " a request may take");
  }
}

void check_orbit_points(const sweep_options& options, const frame_limits& limits) {
  if (options.points > limits.orbit_points) {
    throw option_error("--points: " + std::to_string(options.points) + " points, more than the " +
                       std::to_string(limits.orbit_points) + " an orbit may have");
  }
}

// The bound takes the longest texts a row can have, before a row exists, so a table whose real
// text would fit may still be refused.
void check_measure_size(const sweep_options& options, const frame_limits& limits) {
  const std::int64_t bound = measure_text_bound(options);
  if (bound > limits.measure_bytes) {
    throw option_error("--r-count: " + std::to_string(options.grid.size()) + " rows of up to " +
                       std::to_string(bound) + " bytes, more than the " +
                       std::to_string(limits.measure_bytes) + " a table may have");
  }
}

}  // namespace

sweep_options density_options(const query_parameters& parameters, std::int32_t threads,
                              const frame_limits& limits) {
  constexpr std::array<std::string_view, 10> allowed = {
      "from", "to", "r-count", "steps", "x0", "skip", "points", "density", "x-from", "x-to"};
  // The default goes in before the parameters, so that options.density is set where it is read
  // below even when the request names no density.
  option_values frame = sweep_option_values();
  frame.set("--density", default_density);
  sweep_options options = sweep_options_from(sweep_values(parameters, allowed, frame), threads);
  // With the default limit 4000x1000, exactly 4,000,000 cells, passes and 4001x1000 is refused.
  const std::int64_t cells = std::int64_t{options.density->columns} * options.density->rows;
  if (cells > limits.cells) {
    throw option_error("--density: " + std::to_string(options.density->columns) + "x" +
                       std::to_string(options.density->rows) + " is " + std::to_string(cells) +
                       " cells, more than the " + std::to_string(limits.cells) +
                       " a frame may have");
  }
  check_steps(options, limits, "--r-count, --skip, --points");
  return options;
}

sweep_options measure_options(const query_parameters& parameters, std::int32_t threads,
                              const frame_limits& limits) {
  constexpr std::array<std::string_view, 8> allowed = {"from", "to",   "r-count", "steps",
                                                       "x0",   "skip", "points",  "digits"};
  option_values values = sweep_values(parameters, allowed);
  // Set here and left out of allowed, so a request cannot send it.
  values.set_flag("--measure");
  sweep_options options = sweep_options_from(values, threads);
  check_orbit_points(options, limits);
  check_steps(options, limits, "--r-count, --skip, --points");
  check_measure_size(options, limits);
  return options;
}

sweep_options orbit_options(const query_parameters& parameters, const frame_limits& limits) {
  constexpr std::array<std::string_view, 4> allowed = {"r", "x0", "skip", "points"};
  const option_values values = sweep_values(parameters, allowed);
  // sweep_values has already run, so an unknown name is reported before a missing r.
  if (std::none_of(parameters.begin(), parameters.end(),
                   [](const auto& parameter) { return parameter.first == "r"; })) {
    throw option_error("--r: missing");
  }
  // The grid has one r, so check_steps below compares just skip + points with the limit.
  const sweep_options options = sweep_options_from(values, 1);
  check_orbit_points(options, limits);
  check_steps(options, limits, "--skip, --points");
  return options;
}

// The locator's option values replace the sweep's, which sweep_values would otherwise start from.
locate_options locate_request(const query_parameters& parameters) {
  constexpr std::array<std::string_view, 5> allowed = {"cascade", "period", "from", "to", "digits"};
  return locate_options_from(sweep_values(parameters, allowed, locate_option_values()));
}
