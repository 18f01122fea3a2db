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
  std::string_view name = host;
  if (host.ends_with(suffix)) {
    name.remove_suffix(suffix.size());
  } else if (port != 80) {
    // A browser leaves out the scheme's own port, and only that one.
    return false;
  }
  return same_ignoring_case(name, address) || (loopback && same_ignoring_case(name, "localhost"));
}

std::optional<std::string> other_site_refusal(std::string_view host, std::string_view origin,
                                              std::string_view fetch_site) {
  // "same-site" is another port or name of the same machine or domain: as
  // much another program as any other site.
  if (same_ignoring_case(fetch_site, "cross-site") || same_ignoring_case(fetch_site, "same-site")) {
    return "refused: a request from another site (Sec-Fetch-Site " + std::string(fetch_site) + ")";
  }
  // The page's own origin is http:// and the Host it was loaded from; a
  // sandboxed frame or a file sends "null".
  const bool own_origin =
      origin.starts_with("http://") && same_ignoring_case(origin.substr(7), host);
  if (!origin.empty() && !own_origin) {
    return "refused: a request from another site (Origin " + std::string(origin) + ")";
  }
  return std::nullopt;
}
