#include "explore/query.h"

#include <algorithm>

#include "options/option_error.h"

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string decoded(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t k = 0; k < text.size(); ++k) {
    char c = text[k];
    if (c == '+') {
      c = ' ';
    } else if (c == '%') {
      // In "%4" k + 2 equals the size, so high is -1 and low follows suit without reading past the
      // end.
      const int high = k + 2 < text.size() ? hex_digit(text[k + 1]) : -1;
      const int low = high >= 0 ? hex_digit(text[k + 2]) : -1;
      if (low < 0) throw option_error("malformed escape in the address: " + std::string(text));
      c = static_cast<char>(high * 16 + low);
      k += 2;
    }
    // The messages echo the values on one line.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      throw option_error("control character in the address");
    }
    result += c;
  }
  return result;
}

}  // namespace

std::optional<absolute_target> absolute_form(std::string_view target) {
  constexpr std::string_view scheme = "http://";
  if (target.size() < scheme.size()) return std::nullopt;
  for (std::size_t k = 0; k < scheme.size(); ++k) {
    const char c = target[k];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c) != scheme[k]) return std::nullopt;
  }
  const std::string_view rest = target.substr(scheme.size());
  const std::size_t end = std::min(rest.find('/'), rest.find('?'));
  const std::string_view path = end == rest.npos ? std::string_view{} : rest.substr(end);
  return absolute_target{rest.substr(0, end),
                         path.starts_with('/') ? std::string(path) : "/" + std::string(path)};
}

request_target parse_target(std::string_view target) {
  request_target result;
  const std::size_t question = target.find('?');
  result.path = decoded(target.substr(0, question));
  if (question == target.npos) return result;
  std::string_view rest = target.substr(question + 1);
  while (!rest.empty()) {
    const std::size_t amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    rest = amp == rest.npos ? std::string_view{} : rest.substr(amp + 1);
    if (pair.empty()) continue;
    // Only the first '=' splits: "a=b=c" gives "a" and "b=c".
    const std::size_t equals = pair.find('=');
    result.parameters.emplace_back(
        decoded(pair.substr(0, equals)),
        equals == pair.npos ? std::string{} : decoded(pair.substr(equals + 1)));
  }
  return result;
}
