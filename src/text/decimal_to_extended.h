// Correctly rounded conversion (nearest, ties to even) of scanned decimal
// text to the extended format, subnormals included.
#pragma once

#include <optional>

#include "extended/real.h"
#include "text/scanner.h"

// No value when the magnitude rounds beyond the largest finite extended value.
std::optional<extended_fields> decimal_to_extended(const decimal_number& number);
