// The bounds on a request's header, looked at as its bytes arrive and
// before the parser takes them: the request line and the header fields
// each have a limit of their own, so that a long target with a few large
// fields is told from either alone, at exactly the sizes stated.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "explore/request_check.h"

// The longest request line served, without its line end.
inline constexpr std::size_t request_line_limit = 8192;
// The most bytes the header fields may take, their line ends counted and
// the empty line that ends them not.
inline constexpr std::size_t header_fields_limit = 8192;

struct header_scan {
  // Empty lines before the request line, to be dropped (RFC 9112 2.2).
  std::size_t leading = 0;
  // The header's size after them, its empty line included; 0 while it is
  // still arriving or when it is refused.
  std::size_t size = 0;
  std::optional<refusal> refused;
};

header_scan scan_header(std::string_view received);

// A request line of HTTP/1.2 to HTTP/1.9 is rewritten in place to HTTP/1.1,
// which it is to be answered as (RFC 9110 2.5) and the parser takes.
// header: the header whole, leading empty lines dropped.
void read_later_minor_as_1_1(std::span<char> header);
