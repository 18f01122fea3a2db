/*
 * Turns Python values into option texts and lets the sweep's and the locator's own functions make
 * options of them. with_values fills its own copy of the values, so no option carries over from
 * one call to the next.
 */
#include "python/arguments.h"

#include <string>

#include "python/python_values.h"
#include "runtime/processor_count.h"

namespace {
// Each keyword given, as the text of its option; None leaves the default.
option_values with_values(option_values values, const std::vector<python_option>& options) {
  for (const auto& [name, value] : options) {
    // The name comes without dashes and the table has them, so they are put back; a name the table
    // lacks makes set throw.
    if (!value.is_none()) values.set("--" + std::string(name), argument_text(value));
  }
  return values;
}
}  // namespace

sweep_options python_sweep_options(const std::vector<python_option>& options) {
  return sweep_options_from(with_values(sweep_option_values(), options), available_processors());
}

locate_options python_locate_options(const std::vector<python_option>& options) {
  return locate_options_from(with_values(locate_option_values(), options));
}
