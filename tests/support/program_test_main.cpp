// main() for the tests that run the built program:
//   TEST-BINARY [gtest flags] [--end-of-line=lf|crlf] [--] PROGRAM [EMULATOR-ARGS...]
// The words after the gtest flags are the command that starts the program,
// so that a cross build can run it behind its emulator.  A Windows build
// ends its lines with CR LF; the tests are told so before the command.
#include <gtest/gtest.h>

#include <string_view>

#include "support/process_runner.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    const std::string_view word(argv[i]);
    if (program_command().empty() && word == "--end-of-line=crlf") {
      program_end_of_line() = "\r\n";
    } else if (program_command().empty() && word == "--end-of-line=lf") {
      program_end_of_line() = "\n";
    } else if (word != "--") {
      program_command().emplace_back(word);
    }
  }
  return RUN_ALL_TESTS();
}
