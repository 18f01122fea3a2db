// What the programs' command lines share: an argument split into an option's name and value, and
// the one line a refusal or failure writes on standard error.
#pragma once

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
std::string quote_control_characters(std::string_view text);

// "program: what" or "program: what: reason" on standard error, always one
// line; returns 1, the programs' status for it.
int report_failure(const char* program, const char* what, const char* reason = nullptr);
