#include "explore/gzip_encoding.h"

#include <algorithm>
#include <cctype>
#include <new>
#ifdef LOGISTIC_MAP_HAVE_ZLIB
#include <zlib.h>
#endif

namespace {

std::string_view trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A q value admits its coding unless it is zero: "0", "0.", "0.000".
bool admits(std::string_view parameters) {
  for (std::size_t at = 0; at < parameters.size();) {
    const std::size_t end = std::min(parameters.find(';', at), parameters.size());
    const std::string parameter = lower(trimmed(parameters.substr(at, end - at)));
    if (parameter.starts_with("q=")) {
      const std::string_view q = std::string_view(parameter).substr(2);
      return !(q.starts_with('0') &&
               std::all_of(q.begin() + 1, q.end(), [](char c) { return c == '.' || c == '0'; }));
    }
    at = end + 1;
  }
  return true;
}

}  // namespace

bool accepts_gzip(std::string_view accept_encoding) {
  std::optional<bool> gzip;
  bool any = false;
  for (std::size_t at = 0; at <= accept_encoding.size();) {
    const std::size_t end = std::min(accept_encoding.find(',', at), accept_encoding.size());
    const std::string_view item = accept_encoding.substr(at, end - at);
    const std::size_t semicolon = std::min(item.find(';'), item.size());
    const std::string coding = lower(trimmed(item.substr(0, semicolon)));
    const bool admitted = admits(item.substr(std::min(semicolon + 1, item.size())));
    if (coding == "gzip" || coding == "x-gzip") gzip = admitted;
    if (coding == "*") any = admitted;
    at = end + 1;
  }
  return gzip.value_or(any);
}

std::optional<std::string> gzip_compressed(std::string_view body) {
#ifdef LOGISTIC_MAP_HAVE_ZLIB
  z_stream stream{};
  // 15 bits of window, +16 for the gzip header; level 1: the counts' runs
  // of zeros compress nearly as well as at level 9, in a fraction of the time.
  if (deflateInit2(&stream, 1, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::bad_alloc();
  }
  std::string out(deflateBound(&stream, static_cast<uLong>(body.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
  stream.avail_in = static_cast<uInt>(body.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  // The bound holds the whole stream, so one call finishes it.
  const int result = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) throw std::bad_alloc();
  return out;
#else
  static_cast<void>(body);
  return std::nullopt;
#endif
}
