/*
 * Feeds one r, x0 and n through the program, checking prompts, result and status.
 */
#include <gtest/gtest.h>

#include "process_runner.h"

namespace {

TEST(EndToEnd, PipedDialogue) {
  const process_result result = run_program("2.5 0.5 3");
  EXPECT_EQ("r = x0 = n = x3 = 0.606537\n", result.out);
  EXPECT_EQ("", result.err);
  EXPECT_EQ(0, result.exit_status);
}

}  // namespace
