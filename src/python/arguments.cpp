#include "python/arguments.h"

#include <string>
#include <vector>

#include "python/python_values.h"
#include "runtime/processor_count.h"

namespace py = pybind11;

namespace {
// --name=text: a text that starts with a dash is never taken for an option.
std::vector<std::string> option_arguments(const std::vector<python_option>& options) {
  std::vector<std::string> arguments;
  for (const auto& [name, value] : options) {
    if (value.is_none()) continue;
    arguments.push_back("--" + std::string(name) + "=" + argument_text(value));
  }
  return arguments;
}
}  // namespace

sweep_options python_sweep_options(const std::vector<python_option>& options) {
  const std::vector<std::string> arguments = option_arguments(options);
  const std::vector<std::string_view> views(arguments.begin(), arguments.end());
  // Without -h among them there is always a value.
  return *parse_sweep_options(views, available_processors());
}

locate_options python_locate_options(const std::vector<python_option>& options) {
  const std::vector<std::string> arguments = option_arguments(options);
  const std::vector<std::string_view> views(arguments.begin(), arguments.end());
  return *parse_locate_options(views);
}
