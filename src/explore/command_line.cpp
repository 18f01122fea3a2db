/*
 * Turns the explorer's arguments into its options: the table lists the accepted names, the shared
 * reader collects their texts, and each one given replaces a default.
 */
#include "explore/command_line.h"

#include <array>

#include "options/option_checks.h"
#include "options/option_values.h"

const std::string_view explore_usage =
    "Usage: logistic-map-explore [--port P] [--listen ADDRESS]\n"
    "Serves the bifurcation diagram explorer at http://127.0.0.1:P/ (a free port\n"
    "by default) until interrupted. Its address is the first line of output.\n";

namespace {
// These index both the table and the values read, so their order must match the table's.
enum option_id { port, listen, option_count };
constexpr std::array<option_spec, option_count> option_table = {{{"--port"}, {"--listen"}}};
}  // namespace

std::optional<explore_options> parse_explore_options(std::span<const std::string_view> arguments) {
  const std::optional<option_values> given = read_command_line(arguments, option_table);
  if (!given) return std::nullopt;
  explore_options options;
  if (const auto text = (*given)[port]) {
    // The upper bound keeps the narrowing to 16 bits lossless.
    options.port = static_cast<std::uint16_t>(checked_count("--port", *text, 0, 65535));
  }
  if (const auto text = (*given)[listen]) options.address = std::string(*text);
  return options;
}
