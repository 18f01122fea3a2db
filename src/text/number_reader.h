// Reading the dialogue's quantities: the scanner's text, converted.
#pragma once

#include <cstdint>

#include "extended/real.h"
#include "text/char_source.h"
#include "text/scanner.h"

struct real_read {
  extended_real value{};  // meaningful only without a failure
  read_failure failure = read_failure::none;
};

real_read read_real(char_source& in);

integer_scan read_step_count(char_source& in);
