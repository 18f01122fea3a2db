/*
 * Makes control bytes visible as escapes and writes failure messages through that quoting, except
 * for the program name, which is printed as given.
 */
#include "options/option_argument.h"

#include <cstdio>

std::string quote_control_characters(std::string_view text) {
  std::string quoted;
  for (const char c : text) {
    // Where char is signed, a byte such as 0xC3 would be negative and fail the test for 0x20.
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

int report_failure(const char* program, const char* what, const char* reason) {
  const std::string line = quote_control_characters(
      reason != nullptr ? std::string(what) + ": " + reason : std::string(what));
  std::fprintf(stderr, "%s: %s\n", program, line.c_str());
  return 1;
}
