#include "explore/gzip_encoding.h"

#include <algorithm>
#include <atomic>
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

// One thread's deflate state, reset for each stretch it compresses: its
// window and tables are allocated once, not once a stretch.
class stretch_deflater {
 public:
  explicit stretch_deflater(gzip_content content) {
    // Level 1: the counts' runs of zeros compress nearly as well as at level
    // 9, in a fraction of the time.  The counts, little-endian integers
    // mostly below 256, repeat as runs of one byte, which Z_RLE finds
    // without a hash: 6 % smaller and 5 % faster than looking for strings,
    // while text, whose repeats are strings, would come out 2.5 times as
    // large.  A memory level of 7 instead of 8: a smaller hash to slide as
    // the window moves on, a little faster and hardly larger.
    const int strategy = content == gzip_content::counts ? Z_RLE : Z_DEFAULT_STRATEGY;
    if (deflateInit2(&stream_, 1, Z_DEFLATED, -15, 7, strategy) != Z_OK) throw std::bad_alloc();
  }
  stretch_deflater(const stretch_deflater&) = delete;
  stretch_deflater& operator=(const stretch_deflater&) = delete;
  ~stretch_deflater() { deflateEnd(&stream_); }

  // One stretch of the body as raw deflate blocks, ending on a byte
  // boundary (Z_SYNC_FLUSH) or, the last, with the stream's final block:
  // stretches compressed apart and joined are one deflate stream, whose
  // blocks refer back within their own stretch only.
  std::string deflated(std::string_view part, bool last) {
    if (deflateReset(&stream_) != Z_OK) throw std::bad_alloc();
    const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
    // A frame's counts shrink to a tenth or less: room for that, grown when
    // text or a busier frame needs more.
    std::string out(part.size() / 8 + 64, '\0');
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(part.data()));
    stream_.avail_in = static_cast<uInt>(part.size());
    for (;;) {
      stream_.next_out = reinterpret_cast<Bytef*>(out.data()) + stream_.total_out;
      stream_.avail_out = static_cast<uInt>(out.size() - stream_.total_out);
      const int result = deflate(&stream_, flush);
      // Done when the last block is out, or the flush has left room unused.
      if (last ? result == Z_STREAM_END : result == Z_OK && stream_.avail_out != 0) break;
      if (result != Z_OK && result != Z_BUF_ERROR) throw std::bad_alloc();
      out.resize(2 * out.size());
    }
    out.resize(stream_.total_out);
    return out;
  }

 private:
  z_stream stream_{};
};

void append_le32(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// A stretch big enough that the lost back-references and the flush at its
// edges cost next to nothing, and small enough that the threads, each taking
// the next stretch left, end within a stretch of each other however unevenly
// the body compresses (the busy rows of a frame take longer than its empty
// ones).
constexpr std::size_t stretch_size = std::size_t{1} << 18;

}  // namespace
#endif

std::optional<std::string> gzip_compressed(std::string_view body, std::int32_t threads,
                                           gzip_content content) {
#ifdef LOGISTIC_MAP_HAVE_ZLIB
  const std::size_t count =
      std::max<std::size_t>(1, (body.size() + stretch_size - 1) / stretch_size);
  std::vector<std::string> parts(count);
  std::vector<uLong> checks(count);
  std::atomic<std::size_t> next{0};
  const auto compress = [&] {
    stretch_deflater deflater(content);
    for (std::size_t k = next++; k < count; k = next++) {
      const std::string_view part = body.substr(k * stretch_size, stretch_size);
      parts[k] = deflater.deflated(part, k + 1 == count);
      checks[k] =
          crc32(0, reinterpret_cast<const Bytef*>(part.data()), static_cast<uInt>(part.size()));
    }
  };
  {
    // An exception on another thread would end the program: each keeps its own.
    const std::size_t helper_count =
        std::min(count, static_cast<std::size_t>(std::max(threads, 1))) - 1;
    std::vector<std::exception_ptr> failures(helper_count);
    std::vector<std::jthread> helpers;
    for (std::size_t h = 0; h < helper_count; ++h) {
      helpers.emplace_back([&, h] {
        try {
          compress();
        } catch (...) {
          failures[h] = std::current_exception();
          next = count;  // the others stop at their next stretch
        }
      });
    }
    try {
      compress();
    } catch (...) {
      next = count;
      throw;  // the helpers are joined first, as they go out of scope
    }
    helpers.clear();  // joined
    for (const std::exception_ptr& failure : failures) {
      if (failure) std::rethrow_exception(failure);
    }
  }
  // The gzip member: its header (deflate, no name, no time, unknown
  // system), the stretches, the CRC-32 of the whole and its size mod 2^32.
  std::size_t size = 18;
  for (const std::string& part : parts) size += part.size();
  std::string out;
  out.reserve(size);
  out.assign("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
  uLong check = checks[0];
  for (std::size_t k = 0; k < count; ++k) {
    out += parts[k];
    if (k != 0) {
      const std::size_t length = std::min(stretch_size, body.size() - k * stretch_size);
      check = crc32_combine(check, checks[k], static_cast<z_off_t>(length));
    }
  }
  append_le32(out, static_cast<std::uint32_t>(check));
  append_le32(out, static_cast<std::uint32_t>(body.size()));
  return out;
#else
  static_cast<void>(body);
  static_cast<void>(threads);
  static_cast<void>(content);
  return std::nullopt;
#endif
}
