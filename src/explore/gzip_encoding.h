// Content-Encoding: gzip for the large answers, when the client accepts it:
// a frame of counts, mostly zeros, shrinks to a tenth or less for a remote
// link, and the browser decodes it itself.  A build without zlib sends
// every answer as it is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Whether an Accept-Encoding value admits gzip (RFC 9110: a list of
// codings, each with an optional q; q=0 refuses, "*" stands for any coding
// not named).
bool accepts_gzip(std::string_view accept_encoding);

// What an answer holds, which decides how its repeats are looked for.
enum class gzip_content {
  text,
  counts,  // the page's little-endian 32-bit counts
};

// body in the gzip format, compressed in stretches on up to threads
// threads, or none in a build without zlib.  Throws std::bad_alloc when
// zlib has no memory, std::system_error when a thread cannot start.
std::optional<std::string> gzip_compressed(std::string_view body, std::int32_t threads,
                                           gzip_content content);
