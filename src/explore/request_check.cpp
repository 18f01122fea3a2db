/*
 * Maps a failed parse, or a whole header that will not be served, to a status and a one-line
 * reason. The session calls unreadable_request when its parser reports an error and
 * unserved_request once the header is complete. An empty result means close without an answer from
 * the first, but go on and answer from the second. The first check that matches decides, so their
 * order fixes the status of a request with several faults.
 */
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
  // "HTTP/2.0" passes; "HTTP/2" is too short. A major version of 1 is excluded, so that it is
  // never reported as unserved.
  if (version.size() == 8 && version.starts_with("HTTP/") && digit(version[5]) &&
      version[6] == '.' && digit(version[7]) && version[5] != '1') {
    return version;
  }
  return std::nullopt;
}

// Codings are case-insensitive tokens, in a list whose empty elements count
// for nothing (RFC 9110 5.6.1).
bool last_coding_is_chunked(std::string_view codings) {
  std::string_view last;
  while (!codings.empty()) {
    const std::size_t comma = codings.find(',');
    std::string_view element = codings.substr(0, comma);
    codings = comma == codings.npos ? std::string_view{} : codings.substr(comma + 1);
    while (!element.empty() && (element.front() == ' ' || element.front() == '\t')) {
      element.remove_prefix(1);
    }
    while (!element.empty() && (element.back() == ' ' || element.back() == '\t')) {
      element.remove_suffix(1);
    }
    // Empty elements leave last alone, so "gzip, chunked, ," still ends in chunked.
    if (!element.empty()) last = element;
  }
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  // The length is compared first because std::equal takes its range from last alone and would run
  // past the literal on a longer one.
  return last.size() == 7 && std::equal(last.begin(), last.end(), "chunked",
                                        [&](char a, char b) { return lower(a) == b; });
}

refusal unserved_version(std::string_view version) {
  return {http::status::http_version_not_supported,
          std::string(version) + " is not served: HTTP/1.1 only"};
}

}  // namespace

std::optional<refusal> unreadable_request(boost::beast::error_code failure,
                                          std::string_view received) {
  // Errors from outside Beast's HTTP category, such as a socket's, get no answer, nor do the two
  // that mean the input ended early.
  if (failure.category() != http::make_error_code(http::error::bad_target).category() ||
      failure == http::error::end_of_stream || failure == http::error::partial_message) {
    return std::nullopt;
  }
  // Without a recognisable other version this falls through to the 400 below.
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
    // The major digit is 0 here, so version 9 is named "HTTP/0.9".
    return unserved_version("HTTP/0." + std::to_string(header.version() % 10));
  }
  const auto hosts = header.equal_range(http::field::host);
  // An HTTP/1.0 request, version 10, may leave Host out, but two Hosts are refused for it too.
  const auto host_count = std::distance(hosts.first, hosts.second);
  // A later minor version is read as 1.1 (RFC 9110 2.5).
  if (host_count > 1 || (host_count == 0 && header.version() >= 11)) {
    return refusal{http::status::bad_request,
                   "an HTTP/1.1 request has one Host header, not " + std::to_string(host_count)};
  }
  // The last coding must be chunked, or the body's end is unknown (RFC 9112 6.1).
  const auto fields = header.equal_range(http::field::transfer_encoding);
  if (fields.first != fields.second) {
    // Fields given more than once are one list.
    std::string codings;
    // One field "gzip" and another "chunked" join to "gzip, chunked", which passes; in the
    // opposite order they are refused.
    for (auto field = fields.first; field != fields.second; ++field) {
      if (!codings.empty()) codings += ", ";
      codings.append(field->value().data(), field->value().size());
    }
    if (!last_coding_is_chunked(codings)) {
      return refusal{http::status::bad_request, "malformed request: Transfer-Encoding " + codings +
                                                    " does not end in chunked"};
    }
  }
  // Must precede the next test: unknown is neither get nor head, and would get 405 instead of 501.
  if (header.method() == http::verb::unknown) {
    return refusal{http::status::not_implemented, std::string(header.method_string()) +
                                                      " is not a method served: only GET and HEAD"};
  }
  if (header.method() != http::verb::get && header.method() != http::verb::head) {
    return refusal{http::status::method_not_allowed,
                   std::string(header.method_string()) + " is not served: only GET and HEAD"};
  }
  // Comes last, so a POST with a body gets 405 rather than 413. A GET whose coding is chunked
  // passes the check above and is refused here when its body is still to come.
  if (has_body) {
    return refusal{http::status::payload_too_large, "a request here has no body"};
  }
  return std::nullopt;
}
