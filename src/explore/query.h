// A request's target, /path?name=value&..., split and percent-decoded.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using query_parameters = std::vector<std::pair<std::string, std::string>>;

struct request_target {
  std::string path;
  query_parameters parameters;  // in the order given
};

// A target in absolute form, http://authority/path?query, split into the
// authority, which stands for the Host header (RFC 9112 3.2.2), and the
// rest in origin form ("/" when the path is empty).
struct absolute_target {
  std::string_view authority;
  std::string origin_form;
};
std::optional<absolute_target> absolute_form(std::string_view target);

// Throws option_error for a malformed escape ("%4" or "%zz") or a text
// that decodes to a control character.  "+" stands for a space, as forms
// send it.
request_target parse_target(std::string_view target);
