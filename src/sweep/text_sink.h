// Where the sweep's output goes: standard output in the program, memory in
// the tests.
#pragma once

#include <cstdio>
#include <string_view>

class text_sink {
 public:
  virtual ~text_sink() = default;
  // 0, or the system's error number when the text could not be written.
  virtual int write(std::string_view text) = 0;
  // Pushes out what is buffered; 0 or the error number, as write.
  virtual int flush() { return 0; }
};

class stdio_sink final : public text_sink {
 public:
  explicit stdio_sink(std::FILE* file) : file_(file) {}
  int write(std::string_view text) override;
  int flush() override;

 private:
  std::FILE* file_;
};
