/*
 * Writes to a C stream and reports failures as errno values.
 */
#include "runtime/text_sink.h"

#include <cerrno>

namespace {
// EIO keeps a failure from being returned as 0, success.
int error_number() { return errno != 0 ? errno : EIO; }
}  // namespace

int stdio_sink::write(std::string_view text) {
  errno = 0;
  return std::fwrite(text.data(), 1, text.size(), file_) == text.size() ? 0 : error_number();
}

int stdio_sink::flush() {
  errno = 0;
  return std::fflush(file_) == 0 && std::ferror(file_) == 0 ? 0 : error_number();
}
