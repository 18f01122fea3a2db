// What the command lines of logistic-map-sweep and logistic-map-explore
// share: an argument split into an option's name and value, and the one
// line a refusal or failure writes on standard error.
#pragma once

#include <cstdio>
#include <optional>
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

// "program: what" or "program: what: reason" on standard error; returns 1,
// the programs' status for it.
inline int report_failure(const char* program, const char* what, const char* reason = nullptr) {
  if (reason != nullptr) {
    std::fprintf(stderr, "%s: %s: %s\n", program, what, reason);
  } else {
    std::fprintf(stderr, "%s: %s\n", program, what);
  }
  return 1;
}
