// A real given as a whole text, as on a command line: the program's own
// reader, which must take every character.
#pragma once

#include <string_view>

#include "text/number_reader.h"

// not_a_number when the text is not one number from its first character to
// its last (no white space around it, nothing after it).
real_read read_whole_real(std::string_view text);
