#include "explore/request_check.h"

#include <algorithm>
#include <iterator>

namespace http = boost::beast::http;

namespace {

// The version of a request line that is well formed but for it, or none.
std::optional<std::string_view> other_version(std::string_view received) {
  std::string_view line = received.substr(0, received.find('\n'));
  if (line.ends_with('\r')) line.remove_suffix(1);
  const std::string_view version = line.substr(std::min(line.rfind(' '), line.size()) + 1);
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (version.size() == 8 && version.starts_with("HTTP/") && digit(version[5]) &&
      version[6] == '.' && digit(version[7]) && version[5] != '1') {
    return version;
  }
  return std::nullopt;
}

refusal unserved_version(std::string_view version) {
  return {http::status::http_version_not_supported,
          std::string(version) + " is not served: HTTP/1.1 only"};
}

}  // namespace

std::optional<refusal> unreadable_request(boost::beast::error_code failure, bool start_line_read,
                                          std::string_view received) {
  if (failure.category() != http::make_error_code(http::error::bad_target).category() ||
      failure == http::error::end_of_stream || failure == http::error::partial_message) {
    return std::nullopt;
  }
  if (failure == http::error::header_limit) {
    if (!start_line_read) {
      return refusal{http::status::uri_too_long, "the request line is too long"};
    }
    return refusal{http::status::request_header_fields_too_large,
                   "the request's header fields are too large"};
  }
  if (failure == http::error::bad_version) {
    if (const auto version = other_version(received)) return unserved_version(*version);
  }
  if (failure == http::error::bad_method || failure == http::error::bad_target ||
      failure == http::error::bad_version) {
    return refusal{http::status::bad_request, "malformed request line: " + failure.message()};
  }
  return refusal{http::status::bad_request, "malformed request: " + failure.message()};
}

std::optional<refusal> unserved_request(const http::request_header<>& header, bool has_body) {
  // The parser reads HTTP/1.x and HTTP/0.x, one digit on either side of
  // the point.
  if (header.version() / 10 != 1) {
    return unserved_version("HTTP/0." + std::to_string(header.version() % 10));
  }
  const auto hosts = header.equal_range(http::field::host);
  const auto host_count = std::distance(hosts.first, hosts.second);
  if (host_count > 1 || (host_count == 0 && header.version() == 11)) {
    return refusal{http::status::bad_request,
                   "an HTTP/1.1 request has one Host header, not " + std::to_string(host_count)};
  }
  if (header.method() != http::verb::get && header.method() != http::verb::head) {
    return refusal{http::status::method_not_allowed,
                   std::string(header.method_string()) + " is not served: only GET and HEAD"};
  }
  if (has_body) {
    return refusal{http::status::payload_too_large, "a request here has no body"};
  }
  return std::nullopt;
}
