// The result line "x<n> = <value>", locale-independent.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "extended/real.h"

class result_line {
 public:
  result_line(std::int32_t n, extended_real x);
  [[nodiscard]] std::string_view text() const { return {chars_.data(), size_}; }

 private:
  std::array<char, 64> chars_{};  // "x-2147483648 = -2.22507e-308\n" and the like
  std::size_t size_ = 0;
};

// A binary64 value written as printf's %g would: six significant digits,
// fixed or scientific notation by the exponent, trailing zeros removed;
// "inf", "-inf", "nan" and "-nan" for the rest.  Returns the end of what was
// written; 16 characters always suffice.
char* write_binary64_text(char* first, char* last, double value);

// x narrowed to the nearest binary64 and written so.
char* write_value_text(char* first, char* last, extended_real x);
