// The command line of logistic-map-locate: the cascade to a depth, or the
// windows of one period in a range of r, and the most digits to print.
// Every option is checked before any work starts; each refusal throws
// locate_option_error, whose text is the whole line after the program's name.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>
#include <stdexcept>
#include <string_view>

#include "extended/real.h"

class locate_option_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct locate_options {
  std::optional<int> cascade;  // the deepest row k
  int period = 0;              // the windows' period, when not the cascade
  extended_real from{};        // the range of the windows' superstable r
  extended_real to{};
  int digits = 21;  // the most significant digits of a value
  bool entropy = false;               // the entropy at each r of r_texts
  std::vector<std::string> r_texts;   // --r, or --r-count values from --from to --to
};

// No value when the arguments ask for the usage (-h, --help).
std::optional<locate_options> parse_locate_options(std::span<const std::string_view> arguments);

extern const std::string_view locate_usage;
