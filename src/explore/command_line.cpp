#include "explore/command_line.h"

#include <algorithm>

#include "options/option_argument.h"
#include "options/option_error.h"

const std::string_view explore_usage =
    "Usage: logistic-map-explore [--port P] [--listen ADDRESS]\n"
    "Serves the bifurcation diagram explorer at http://127.0.0.1:P/ (a free port\n"
    "by default) until interrupted. Its address is the first line of output.\n";

namespace {

std::uint16_t port_value(std::string_view text) {
  const bool digits =
      !text.empty() && text.size() <= 5 &&
      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  const int value = digits ? std::stoi(std::string(text)) : -1;
  if (value < 0 || value > 65535) {
    throw option_error("--port: not a port from 0 to 65535: " + std::string(text));
  }
  return static_cast<std::uint16_t>(value);
}

}  // namespace

std::optional<explore_options> parse_explore_options(std::span<const std::string_view> arguments) {
  explore_options options;
  for (std::size_t k = 0; k < arguments.size(); ++k) {
    auto [name, value] = split_option_argument(arguments[k]);
    if (name == "-h" || name == "--help") return std::nullopt;
    if (name != "--port" && name != "--listen") {
      throw option_error("unknown option: " + std::string(name));
    }
    if (!value) {
      if (k + 1 == arguments.size()) throw option_error(std::string(name) + ": missing argument");
      value = arguments[++k];
    }
    if (name == "--port") {
      options.port = port_value(*value);
    } else {
      options.address = std::string(*value);
    }
  }
  return options;
}
