// What the locator reports when a value cannot be enclosed: a failure, never
// a value without its guarantee.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "locate/enclosure.h"

class locate_failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline enclosure located(const std::optional<enclosure>& found, const std::string& what) {
  if (!found) throw locate_failure("cannot enclose " + what);
  return *found;
}
