#include "explore/gzip_encoding.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <exception>
#include <new>
#include <thread>
#include <vector>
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

#ifdef LOGISTIC_MAP_HAVE_ZLIB
namespace {

// One stretch of the body as raw deflate blocks, ending on a byte boundary
// (Z_SYNC_FLUSH) or, the last, with the stream's final block: stretches
// compressed apart and joined are one deflate stream, whose blocks refer
// back within their own stretch only.
std::string deflated(std::string_view part, bool last) {
  z_stream stream{};
  // Level 1: the counts' runs of zeros compress nearly as well as at
  // level 9, in a fraction of the time.
  if (deflateInit2(&stream, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::bad_alloc();
  }
  // The bound, and the few bytes of the flush's empty block.
  std::string out(deflateBound(&stream, static_cast<uLong>(part.size())) + 16, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(part.data()));
  stream.avail_in = static_cast<uInt>(part.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
  const bool whole = last ? result == Z_STREAM_END : result == Z_OK && stream.avail_in == 0;
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (!whole) throw std::bad_alloc();
  return out;
}

void append_le32(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// A stretch big enough that a thread's start and the lost back-references
// at its edges cost next to nothing.
constexpr std::size_t least_stretch = std::size_t{1} << 19;

}  // namespace
#endif

std::optional<std::string> gzip_compressed(std::string_view body, std::int32_t threads) {
#ifdef LOGISTIC_MAP_HAVE_ZLIB
  const std::size_t count = std::clamp<std::size_t>(body.size() / least_stretch, 1,
                                                    static_cast<std::size_t>(std::max(threads, 1)));
  const std::size_t stretch = (body.size() + count - 1) / count;
  std::vector<std::string> parts(count);
  std::vector<uLong> checks(count);
  const auto compress = [&](std::size_t k) {
    const std::string_view part = body.substr(std::min(k * stretch, body.size()), stretch);
    parts[k] = deflated(part, k + 1 == count);
    checks[k] =
        crc32(0, reinterpret_cast<const Bytef*>(part.data()), static_cast<uInt>(part.size()));
  };
  {
    // An exception on another thread would end the program: each keeps its own.
    std::vector<std::exception_ptr> failures(count);
    std::vector<std::jthread> helpers;
    for (std::size_t k = 1; k < count; ++k) {
      helpers.emplace_back([&, k] {
        try {
          compress(k);
        } catch (...) {
          failures[k] = std::current_exception();
        }
      });
    }
    compress(0);
    helpers.clear();  // joined
    for (const std::exception_ptr& failure : failures) {
      if (failure) std::rethrow_exception(failure);
    }
  }
  // The gzip member: its header (deflate, no name, no time, unknown
  // system), the stretches, the CRC-32 of the whole and its size mod 2^32.
  std::string out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
  uLong check = checks[0];
  for (std::size_t k = 0; k < count; ++k) {
    out += parts[k];
    if (k != 0) {
      const std::size_t length = std::min(stretch, body.size() - k * stretch);
      check = crc32_combine(check, checks[k], static_cast<z_off_t>(length));
    }
  }
  append_le32(out, static_cast<std::uint32_t>(check));
  append_le32(out, static_cast<std::uint32_t>(body.size()));
  return out;
#else
  static_cast<void>(body);
  static_cast<void>(threads);
  return std::nullopt;
#endif
}
