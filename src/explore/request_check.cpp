#include "explore/request_check.h"

#include <iterator>

namespace http = boost::beast::http;

std::optional<refusal> unreadable_request(boost::beast::error_code failure,
                                          std::string_view received) {
  if (failure.category() != http::make_error_code(http::error::bad_target).category() ||
      failure == http::error::end_of_stream || failure == http::error::partial_message) {
    return std::nullopt;
  }
  if (failure == http::error::header_limit) {
    if (received.find('\n') == std::string_view::npos) {
      return refusal{http::status::uri_too_long, "the request line is too long"};
    }
    return refusal{http::status::request_header_fields_too_large,
                   "the request's header fields are too large"};
  }
  if (failure == http::error::bad_method || failure == http::error::bad_target ||
      failure == http::error::bad_version) {
    return refusal{http::status::bad_request, "malformed request line: " + failure.message()};
  }
  return refusal{http::status::bad_request, "malformed request: " + failure.message()};
}

std::optional<refusal> unserved_request(const http::request_header<>& header, bool has_body) {
  // The parser reads one digit on either side of the point.
  if (header.version() / 10 != 1) {
    return refusal{http::status::http_version_not_supported,
                   "HTTP/" + std::to_string(header.version() / 10) + "." +
                       std::to_string(header.version() % 10) + " is not served: HTTP/1.1 only"};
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
