// What the command lines of logistic-map-sweep and logistic-map-explore
// share: an argument split into an option's name and value, and the one
// line a refusal or failure writes on standard error.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

struct option_argument {
  std::string_view name;
  std::optional<std::string_view> value;  // none unless given after "="
};

// --name=value is a name and its value; any other argument is a name.
inline option_argument split_option_argument(std::string_view argument) {
  if (const std::size_t equals = argument.find('=');
      argument.starts_with("--") && equals != argument.npos) {
    return {argument.substr(0, equals), argument.substr(equals + 1)};
  }
  return {argument, std::nullopt};
}

// TEXT with each control character written as an escape (\n, \t, \r or
// \xHH), so that an argument holding a line break cannot make a message
// span two lines or pass a terminal a command.
inline std::string quote_control_characters(std::string_view text) {
  std::string quoted;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7f) {
      quoted += c;
    } else if (c == '\n') {
      quoted += "\\n";
    } else if (c == '\t') {
      quoted += "\\t";
    } else if (c == '\r') {
      quoted += "\\r";
    } else {
      constexpr const char* hex = "0123456789abcdef";
      quoted += {'\\', 'x', hex[byte >> 4], hex[byte & 0xf]};
    }
  }
  return quoted;
}

// "program: what" or "program: what: reason" on standard error, always one
// line; returns 1, the programs' status for it.
inline int report_failure(const char* program, const char* what, const char* reason = nullptr) {
  const std::string line = quote_control_characters(
      reason != nullptr ? std::string(what) + ": " + reason : std::string(what));
  std::fprintf(stderr, "%s: %s\n", program, line.c_str());
  return 1;
}
