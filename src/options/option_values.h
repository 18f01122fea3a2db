// The options a program takes, by its own table, and the texts given for
// them: from a command line, or set one by one by a caller that has its
// values by name already (the explorer's requests, the module's keyword
// arguments), so that neither has to spell them as arguments.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// An option: its name with its dashes ("--from") and whether it takes a
// value or stands alone.
struct option_spec {
  std::string_view name;
  bool takes_value = true;
};

class option_values {
 public:
  explicit option_values(std::span<const option_spec> table)
      : table_(table), texts_(table.size()) {}

  // The option named so takes text; given again, the last text counts.
  // Throws option_error for a name the table does not have.
  void set(std::string_view name, std::string_view text);
  // An option that stands alone is given.
  void set_flag(std::string_view name);

  // The text given for the table's option at position, if any; "" for an
  // option that stands alone.
  [[nodiscard]] std::optional<std::string_view> operator[](std::size_t position) const {
    return texts_[position];
  }
  [[nodiscard]] bool given(std::size_t position) const { return texts_[position].has_value(); }

 private:
  [[nodiscard]] std::size_t position(std::string_view name) const;

  std::span<const option_spec> table_;
  std::vector<std::optional<std::string>> texts_;
};

// The arguments after a program's name, each --name value, --name=value or,
// for an option that stands alone, --name; no value when one of them asks
// for the usage (-h, --help).  Throws option_error for the first argument
// refused: an unknown option, a value missing, or a value given to an option
// that takes none.
std::optional<option_values> read_command_line(std::span<const std::string_view> arguments,
                                               std::span<const option_spec> table);
