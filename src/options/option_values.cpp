/*
 * Keeps one optional text for each entry of an option table, at the entry's own index.
 * read_command_line walks the arguments and passes each to set or set_flag, which get the index
 * from position; that lookup is where an unknown name is refused.
 */
#include "options/option_values.h"

#include <algorithm>

#include "options/option_argument.h"
#include "options/option_error.h"

std::size_t option_values::position(std::string_view name) const {
  const auto known = std::find_if(table_.begin(), table_.end(),
                                  [name](const option_spec& spec) { return spec.name == name; });
  if (known == table_.end()) throw option_error("unknown option: " + std::string(name));
  return static_cast<std::size_t>(known - table_.begin());
}

void option_values::set(std::string_view name, std::string_view text) {
  const std::size_t at = position(name);
  if (!table_[at].takes_value) {
    throw option_error(std::string(name) + ": takes no value: " + std::string(text));
  }
  texts_[at] = std::string(text);
}

void option_values::set_flag(std::string_view name) {
  const std::size_t at = position(name);
  if (table_[at].takes_value) throw option_error(std::string(name) + ": missing argument");
  // Empty text rather than no value, so that given() is true for the option.
  texts_[at] = std::string();
}

std::optional<option_values> read_command_line(std::span<const std::string_view> arguments,
                                               std::span<const option_spec> table) {
  option_values values(table);
  // Also false for a name the table lacks, which then goes to set_flag and is refused as unknown,
  // not as missing its argument.
  const auto takes_value = [table](std::string_view name) {
    return std::any_of(table.begin(), table.end(), [name](const option_spec& spec) {
      return spec.name == name && spec.takes_value;
    });
  };
  for (std::size_t k = 0; k < arguments.size(); ++k) {
    const auto [name, value] = split_option_argument(arguments[k]);
    if (name == "-h" || name == "--help") return std::nullopt;
    if (value) {
      values.set(name, *value);
    } else if (!takes_value(name)) {
      values.set_flag(name);
    } else if (k + 1 == arguments.size()) {
      throw option_error(std::string(name) + ": missing argument");
    } else {
      // The next argument is the value whatever it looks like: after --from, even --help is taken
      // as text. The increment keeps the loop from reading it again as an option.
      values.set(name, arguments[++k]);
    }
  }
  return values;
}
