#include "text/char_source.h"

#include <cerrno>

int stdio_source::refill() {
  if (ended_) return end;
  errno = 0;
  const int c = std::getc(file_);
  if (c == EOF) {
    // The end of input, or a failed read, ends the input for good; a failed
    // read keeps its reason for the message.
    ended_ = true;
    if (std::ferror(file_) != 0) error_ = errno != 0 ? errno : EIO;
    return end;
  }
  lookahead_ = static_cast<char>(c);
  set_window(&lookahead_, &lookahead_ + 1);
  return c;
}
