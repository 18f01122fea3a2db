// What the server answers a request it will not serve, before any work: a
// malformed one (RFC 9112), a version other than HTTP/1.x, a method other
// than GET and HEAD, a body, and a Host missing or given twice.  Each gets
// its status and a one-line reason, and then the connection closes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Asio needs std::exchange and std::move declared first with g++ 12 in C++20.
#include <utility>

#include <boost/beast/http.hpp>

struct refusal {
  boost::beast::http::status status;
  std::string reason;
};

// A request whose header could not be read.  start_line_read: the parser
// had taken the request line, so that a line too long for the header's
// limit is told from too many or too long fields; received: what it had
// not taken, where a bad request line is.  None when nothing is to be
// answered (the client went, or sent nothing in time).
std::optional<refusal> unreadable_request(boost::beast::error_code failure, bool start_line_read,
                                          std::string_view received);

// A header read whole.  has_body: the message goes on past its header.
std::optional<refusal> unserved_request(
    const boost::beast::http::request_header<>& header, bool has_body);

// The methods served, for Allow.
inline constexpr std::string_view served_methods = "GET, HEAD";
