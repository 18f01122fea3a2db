// The header's bounds as its bytes arrive: each limit at its exact size,
// whatever part of the header is still to come.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "explore/header_scan.h"
#include "explore/query.h"

namespace {

namespace http = boost::beast::http;

// A request line of size bytes without its line end.
std::string line_of(std::size_t size) {
  // The frame is 15 bytes, so a size of 8192 gets 8177 fill bytes; a size below 15 would wrap the
  // unsigned subtraction.
  const std::string frame = "GET /? HTTP/1.1";
  return "GET /?" + std::string(size - frame.size(), 'p') + " HTTP/1.1";
}

// Header fields of size bytes with their CR LF line ends.
std::string fields_of(std::size_t size) {
  // The host line takes 22 bytes and the rest of X-Fill's line another 10, so 8192 leaves 8160
  // fill bytes; size must be at least 32.
  const std::string host = "Host: 127.0.0.1:8000\r\n";
  return host + "X-Fill: " + std::string(size - host.size() - 10, 'f') + "\r\n";
}

struct scan_case {
  std::string name;
  std::string received;
  // Bytes of empty lines before the request line; size does not count them.
  std::size_t leading;
  // Includes the closing empty line, and is 0 for a refused header too.
  std::size_t size;  // 0: still arriving
  std::optional<http::status> refused;
};

void PrintTo(const scan_case& c, std::ostream* os) { *os << c.name; }

class HeaderScans : public testing::TestWithParam<scan_case> {};

TEST_P(HeaderScans, FindTheHeaderOrItsLimit) {
  const scan_case& c = GetParam();
  const header_scan scan = scan_header(c.received);
  EXPECT_EQ(c.leading, scan.leading);
  EXPECT_EQ(c.size, scan.size);
  // Ends the test on a mismatch, as the next line dereferences both optionals.
  ASSERT_EQ(c.refused.has_value(), scan.refused.has_value());
  if (c.refused) EXPECT_EQ(*c.refused, scan.refused->status);
}

// Defined first: objects at namespace scope are initialised in order within a file, and line_8192
// appends it.
const std::string crlf = "\r\n";
const std::string line_8192 = line_of(8192) + crlf;
const std::string fields_8192 = fields_of(8192);

// The line's limit leaves out its line end, while the fields' limit counts theirs but not the
// closing empty line, so the largest header here is 8194 + 8192 + 2 bytes. A trailing CR may begin
// a line end and is no excess yet. One byte more is refused even before the end arrives, as with
// "X: " and 8190 fill bytes, 8193 in all.
INSTANTIATE_TEST_SUITE_P(
    Arrivals, HeaderScans,
    testing::Values(
        scan_case{"nothing", "", 0, 0, {}},
        scan_case{"a header", "GET / HTTP/1.1\r\nHost: a\r\n\r\n", 0, 27, {}},
        scan_case{"bare line feeds", "GET / HTTP/1.1\nHost: a\n\n", 0, 24, {}},
        scan_case{"no fields", "GET / HTTP/1.0\r\n\r\n", 0, 18, {}},
        scan_case{"empty lines first", "\r\n\n\r\nGET / HTTP/1.0\r\n\r\n", 5, 18, {}},
        scan_case{"only empty lines", "\r\n\r\n\r", 4, 0, {}},
        scan_case{"the longest line, its CR in", line_of(8192) + "\r", 0, 0, {}},
        scan_case{
            "the longest line and fields", line_8192 + fields_8192 + crlf, 0, 8194 + 8192 + 2, {}},
        scan_case{"a line too long, its end to come", line_of(8193), 0, 0,
                  http::status::uri_too_long},
        scan_case{"a line too long", line_of(8193) + crlf + crlf, 0, 0, http::status::uri_too_long},
        scan_case{
            "the largest fields, their end to come", line_8192 + fields_8192 + "\r", 0, 0, {}},
        scan_case{"fields too large, their end to come", line_8192 + fields_of(8193), 0, 0,
                  http::status::request_header_fields_too_large},
        scan_case{"fields too large", line_8192 + fields_of(8193) + crlf, 0, 0,
                  http::status::request_header_fields_too_large},
        scan_case{"a field too long, arriving", "GET / HTTP/1.1\r\nX: " + std::string(8190, 'x'), 0,
                  0, http::status::request_header_fields_too_large}));

TEST(RequestLines, OfALaterMinorVersionAreReadAs11) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"GET / HTTP/1.2\r\nHost: a\r\n\r\n", "GET / HTTP/1.1\r\nHost: a\r\n\r\n"},
      {"GET / HTTP/1.9\n\n", "GET / HTTP/1.1\n\n"},
      {"GET / HTTP/1.0\r\n\r\n", "GET / HTTP/1.0\r\n\r\n"},
      {"GET / HTTP/2.2\r\n\r\n", "GET / HTTP/2.2\r\n\r\n"},
      {"GET /HTTP/1.2 HTTP/1.1\r\n\r\n", "GET /HTTP/1.2 HTTP/1.1\r\n\r\n"},
      {"GET / xHTTP/1.2\r\n\r\n", "GET / xHTTP/1.2\r\n\r\n"},
  };
  // Copies each pair, since the header is rewritten in place. A minor version above 1 changes only
  // under major version 1 and at the line's end, not inside the target.
  for (auto [header, expected] : cases) {
    read_later_minor_as_1_1(header);
    EXPECT_EQ(expected, header);
  }
}

TEST(Targets, InAbsoluteFormNameTheirAuthority) {
  struct absolute_case {
    const char* target;
    const char* authority;
    const char* origin_form;
  };
  // The scheme matches in upper case too, brackets and port stay in the authority, and an empty
  // path becomes /, so ?x=1 turns into /?x=1.
  for (const absolute_case c : {
           absolute_case{"http://127.0.0.1:80/density?a=b", "127.0.0.1:80", "/density?a=b"},
           absolute_case{"HTTP://[::1]:8000", "[::1]:8000", "/"},
           absolute_case{"http://localhost?x=1", "localhost", "/?x=1"},
       }) {
    const std::optional<absolute_target> target = absolute_form(c.target);
    ASSERT_TRUE(target) << c.target;
    EXPECT_EQ(c.authority, target->authority);
    EXPECT_EQ(c.origin_form, target->origin_form);
  }
  for (const char* target : {"/density", "https://127.0.0.1/", "http:/x", "*"}) {
    EXPECT_FALSE(absolute_form(target)) << target;
  }
}

}  // namespace
