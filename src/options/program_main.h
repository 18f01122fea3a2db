// The one way the programs start and end: the floating-point environment
// set first, the arguments after the program's name handed to the
// program's own work, and every failure that work lets out written as one
// line "program: what" on standard error with status 1.
#pragma once

#include <functional>
#include <span>
#include <string_view>

// work returns 0, or the system's error number of a write to standard
// output that failed, which is written "write error: " and its cause.
// Caught: option_error (its text), out of memory, a thread that cannot be
// started ("cannot start a thread: " and the cause), and any other
// std::runtime_error, whose text is the whole message.
int run_program(const char* program_name, int argc, char** argv,
                const std::function<int(std::span<const std::string_view>)>& work);
