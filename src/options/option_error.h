// A command-line option that a program refuses.  The message names
// the option and what is wrong with it; it is the whole line the user sees
// after the program's name.
#pragma once

#include <stdexcept>

class option_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
