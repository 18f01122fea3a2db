// main() for the tests that run the built program:
//   TEST-BINARY [gtest flags] [--] PROGRAM [EMULATOR-ARGS...]
// The words after the gtest flags are the command that starts the program,
// so that a cross build can run it behind its emulator.
#include <gtest/gtest.h>

#include "process_runner.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) != "--") program_command().emplace_back(argv[i]);
  }
  return RUN_ALL_TESTS();
}
