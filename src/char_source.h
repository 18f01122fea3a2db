// Characters with one character of lookahead: a reader looks at the next
// character and takes it only if it fits, so the first character that does
// not fit stays in the input for the next read.
#pragma once

#include <cstdio>
#include <string_view>

class char_source {
 public:
  static constexpr int end = -1;

  virtual ~char_source() = default;
  // The next character as an unsigned char value, or end; does not take it.
  virtual int peek() = 0;
  // Takes the character that peek() returned.
  virtual void advance() = 0;
  // The system's error number if reading failed, 0 at a plain end of input.
  [[nodiscard]] virtual int error() const { return 0; }
};

// Standard input or any other stdio stream.  getc returns as soon as the
// stream has a character, so at a terminal each line is read when typed.
class stdio_source final : public char_source {
 public:
  explicit stdio_source(std::FILE* file) : file_(file) {}
  int peek() override;
  void advance() override { lookahead_ = none; }
  [[nodiscard]] int error() const override { return error_; }

 private:
  static constexpr int none = -2;
  std::FILE* file_;
  int lookahead_ = none;
  int error_ = 0;
};

// Text held in memory, for tests and in-process callers.
class string_source final : public char_source {
 public:
  explicit string_source(std::string_view text) : text_(text) {}
  int peek() override {
    return position_ < text_.size() ? static_cast<unsigned char>(text_[position_]) : end;
  }
  void advance() override { ++position_; }
  // What no read has taken yet.
  [[nodiscard]] std::string_view rest() const { return text_.substr(position_); }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
};
