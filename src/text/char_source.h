// Characters with one character of lookahead: a reader looks at the next
// character and takes it only if it fits, so the first character that does
// not fit stays in the input for the next read.
//
// Looking and taking are inline on a window of characters already at hand;
// only an empty window costs a call, to refill it.
#pragma once

#include <cstdio>
#include <string_view>

class char_source {
 public:
  static constexpr int end = -1;

  virtual ~char_source() = default;
  // The next character as an unsigned char value, or end; does not take it.
  int peek() { return next_ != last_ ? static_cast<unsigned char>(*next_) : refill(); }
  // Takes the character that peek() returned; never called at the end.
  void advance() { ++next_; }
  // The system's error number if reading failed, 0 at a plain end of input.
  [[nodiscard]] virtual int error() const { return 0; }

 protected:
  // Makes [first, last) the characters at hand.
  void set_window(const char* first, const char* last) {
    next_ = first;
    last_ = last;
  }
  [[nodiscard]] std::string_view window() const {
    return {next_, static_cast<std::size_t>(last_ - next_)};
  }

 private:
  // Called with the window empty: sets a new one and returns its first
  // character, or returns end and leaves it empty.
  virtual int refill() = 0;

  const char* next_ = nullptr;
  const char* last_ = nullptr;
};

// Standard input or any other stdio stream.  getc returns as soon as the
// stream has a character, so at a terminal each line is read when typed, and
// a peer that waits for a prompt before it writes the next value is never
// kept waiting by a read for more than the program needs.
class stdio_source final : public char_source {
 public:
  explicit stdio_source(std::FILE* file) : file_(file) {}
  [[nodiscard]] int error() const override { return error_; }

 private:
  int refill() override;

  std::FILE* file_;
  char lookahead_ = 0;
  bool ended_ = false;
  int error_ = 0;
};

// Text held in memory, for tests and in-process callers.
class string_source final : public char_source {
 public:
  explicit string_source(std::string_view text) {
    set_window(text.data(), text.data() + text.size());
  }
  // What no read has taken yet.
  [[nodiscard]] std::string_view rest() const { return window(); }

 private:
  int refill() override { return end; }
};
