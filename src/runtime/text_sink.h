// Where a program's text goes: standard output in the programs, memory in
// the explorer's answers and the tests.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

class text_sink {
 public:
  virtual ~text_sink() = default;
  // 0, or the system's error number when the text could not be written.
  virtual int write(std::string_view text) = 0;
  // Pushes out what is buffered; 0 or the error number, as write.
  virtual int flush() { return 0; }
};

// Appends to a string of the caller's; never fails.
class string_sink final : public text_sink {
 public:
  explicit string_sink(std::string& text) : text_(text) {}
  int write(std::string_view text) override {
    text_.append(text);
    return 0;
  }

 private:
  std::string& text_;
};

class stdio_sink final : public text_sink {
 public:
  explicit stdio_sink(std::FILE* file) : file_(file) {}
  int write(std::string_view text) override;
  int flush() override;

 private:
  std::FILE* file_;
};
