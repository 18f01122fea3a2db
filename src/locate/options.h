// The command line of logistic-map-locate: the cascade to a depth, the
// windows of one period in a range of r, or the entropy at values of r, and
// the most digits to print.
// Every option is checked before any work starts; each refusal throws
// option_error, whose text is the whole line after the program's name.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "extended/real.h"
#include "options/option_values.h"

struct locate_options {
  std::optional<int> cascade;  // the deepest row k
  int period = 0;              // the windows' period, when not the cascade
  extended_real from{};        // the range of the windows' superstable r
  extended_real to{};
  int digits = 21;                   // the most significant digits of a value
  bool entropy = false;              // the entropy at each r of r_texts
  std::vector<std::string> r_texts;  // --r, or --r-count values from --from to --to
};

// No value when the arguments ask for the usage (-h, --help).
std::optional<locate_options> parse_locate_options(std::span<const std::string_view> arguments);

// None of the locator's options given yet, for a caller that sets them by
// name ("--period"), as the module does.
option_values locate_option_values();

// The options from their texts, checked as parse_locate_options checks them.
locate_options locate_options_from(const option_values& texts);

extern const std::string_view locate_usage;
