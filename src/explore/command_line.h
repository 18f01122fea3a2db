// The command line of logistic-map-explore.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

struct explore_options {
  std::string address = "127.0.0.1";
  std::uint16_t port = 0;
};

// No value for -h or --help.  Throws option_error for the first option
// refused; the address is checked when the server takes it.
std::optional<explore_options> parse_explore_options(std::span<const std::string_view> arguments);

extern const std::string_view explore_usage;
