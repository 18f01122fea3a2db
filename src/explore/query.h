// A request's target, /path?name=value&..., split and percent-decoded.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

using query_parameters = std::vector<std::pair<std::string, std::string>>;

struct request_target {
  std::string path;
  query_parameters parameters;  // in the order given
};

// Throws option_error for a malformed escape ("%4" or "%zz") or a text
// that decodes to a control character.  "+" stands for a space, as forms
// send it.
request_target parse_target(std::string_view target);
