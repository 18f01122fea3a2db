// What the server answers a request it will not serve, before any work: a
// malformed one (RFC 9112), a version other than HTTP/1.x, a method
// unknown (501) or other than GET and HEAD (405), a body, a
// Transfer-Encoding that does not end in chunked, and a Host missing or
// given twice.  Each gets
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

// A header whose parse failed.  received: the header, where a bad request
// line is.  None when nothing is to be answered.
std::optional<refusal> unreadable_request(boost::beast::error_code failure,
                                          std::string_view received);

// A header read whole.  has_body: the message goes on past its header.
std::optional<refusal> unserved_request(const boost::beast::http::request_header<>& header,
                                        bool has_body);

// The methods served, for Allow.
inline constexpr std::string_view served_methods = "GET, HEAD";
