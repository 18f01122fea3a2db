#include "explore/host_check.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace {

bool same_ignoring_case(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

bool is_own_host(std::string_view host, std::string_view address, std::uint16_t port,
                 bool loopback) {
  // Appended, not ":" + text: GCC 12 warns falsely about that operator+.
  std::string suffix(1, ':');
  suffix += std::to_string(port);
  if (!host.ends_with(suffix)) return false;
  const std::string_view name = host.substr(0, host.size() - suffix.size());
  return same_ignoring_case(name, address) || (loopback && same_ignoring_case(name, "localhost"));
}
