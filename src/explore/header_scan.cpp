/*
 * Finds where a request's header ends in the bytes received so far, and holds its two parts to
 * their limits. scan_header keeps no state and starts from the first byte at each call; a result
 * with neither a size nor a refusal means that more bytes are needed. The limits apply to
 * unfinished lines too, so a line that never ends is still refused.
 */
#include "explore/header_scan.h"

namespace http = boost::beast::http;

namespace {

// A line's length without its line end, CR LF or a bare LF.
std::size_t content_length(std::string_view line) {
  return line.ends_with('\r') ? line.size() - 1 : line.size();
}

// A lone CR at the end is not counted, since its LF may still come. "\r\n\n" before the request
// line gives 3.
std::size_t leading_empty_lines(std::string_view received) {
  std::size_t at = 0;
  while (true) {
    if (received.substr(at).starts_with("\r\n")) {
      at += 2;
    } else if (received.substr(at).starts_with('\n')) {
      at += 1;
    } else {
      return at;
    }
  }
}

refusal line_too_long() {
  return {http::status::uri_too_long,
          "the request line is longer than " + std::to_string(request_line_limit) + " bytes"};
}

refusal fields_too_large() {
  return {http::status::request_header_fields_too_large,
          "the request's header fields are larger than " + std::to_string(header_fields_limit) +
              " bytes"};
}

}  // namespace

header_scan scan_header(std::string_view received) {
  header_scan scan;
  scan.leading = leading_empty_lines(received);
  const std::string_view header = received.substr(scan.leading);
  const std::size_t line_end = header.find('\n');
  if (line_end == header.npos) {
    // A CR that ends what arrived may still be the line's.
    if (content_length(header) > request_line_limit) scan.refused = line_too_long();
    return scan;
  }
  if (content_length(header.substr(0, line_end)) > request_line_limit) {
    scan.refused = line_too_long();
    return scan;
  }
  const std::size_t fields = line_end + 1;
  std::size_t at = fields;
  while (true) {
    const std::size_t end = header.find('\n', at);
    if (end == header.npos) {
      // The field being received counts as far as it has come.
      if (content_length(header.substr(fields)) > header_fields_limit) {
        scan.refused = fields_too_large();
      }
      return scan;
    }
    // The empty line ends the fields and is left out of their size but not of scan.size: after a
    // 16-byte request line, "Host: a\r\n\r\n" has 9 bytes of fields and gives a size of 27.
    if (content_length(header.substr(at, end - at)) == 0) {
      if (at - fields > header_fields_limit) {
        scan.refused = fields_too_large();
      } else {
        scan.size = end + 1;
      }
      return scan;
    }
    at = end + 1;
  }
}

void read_later_minor_as_1_1(std::span<char> header) {
  const std::string_view text(header.data(), header.size());
  std::size_t end = text.find('\n');
  if (end == text.npos) return;
  if (end > 0 && text[end - 1] == '\r') --end;
  constexpr std::string_view major = " HTTP/1.";
  // The length test keeps the subtraction from wrapping below zero. Just one digit may follow the
  // dot, so HTTP/1.10 does not match and stays as it is.
  if (end < major.size() + 1 || text.substr(end - major.size() - 1, major.size()) != major) return;
  char& minor = header[end - 1];
  if (minor >= '2' && minor <= '9') minor = '1';
}
