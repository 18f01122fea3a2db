// The checks of an option's text that the programs share, each refusal
// worded one way: "NAME: not a number: TEXT", "NAME: not from LEAST to MOST:
// TEXT", "NAME: out of range: TEXT".
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "extended/real.h"

// Throws option_error "name: what: text".
[[noreturn]] void refuse_option(std::string_view name, std::string_view what,
                                std::string_view text);

// A count from 0 to most in decimal digits, whatever its leading zeros; no
// value for any other text or a larger count.
std::optional<std::int64_t> count_value(std::string_view text, std::int64_t most);

// A count from least to most, or a refusal.
std::int64_t checked_count(std::string_view name, std::string_view text, std::int64_t least,
                           std::int64_t most);

// A real in the program's own syntax, the whole text and nothing else, or a
// refusal: out of range where the format has no such value.
extended_real checked_real(std::string_view name, std::string_view text);
