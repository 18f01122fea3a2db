#include "char_source.h"

#include <cerrno>

int stdio_source::peek() {
  if (lookahead_ != none) return lookahead_;
  errno = 0;
  const int c = std::getc(file_);
  // The end of input, or a failed read, ends the input for good; a failed
  // read keeps its reason for the message.
  if (c == EOF && std::ferror(file_) != 0) error_ = errno != 0 ? errno : EIO;
  lookahead_ = c == EOF ? end : c;
  return lookahead_;
}
