/*
 * Two reads share one source, so the second starts where the first stopped.
 */
#include "number_reader.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

TEST(ReadReal, ReadsSimpleDecimals) {
  string_source in(" 2.5\n0.5x");
  real_read r = read_real(in);
  ASSERT_EQ(read_failure::none, r.failure);
  EXPECT_IDENTICAL(2.5L, r.value);
  // Skips the newline that ended 2.5, then stops at x.
  r = read_real(in);
  ASSERT_EQ(read_failure::none, r.failure);
  EXPECT_IDENTICAL(0.5L, r.value);
  EXPECT_EQ("x", in.rest());
}

}  // namespace
