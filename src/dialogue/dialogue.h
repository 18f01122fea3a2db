// The console dialogue: three prompts, three reads, one result line.
#pragma once

#include <cstdio>

#include "text/char_source.h"

// Asks for r, x0 and n on out, reads them from in, iterates the map and
// writes the result line.  A failed read is reported on err and skips the
// remaining reads; a failed write is reported on err and ends the dialogue.
// Returns the exit status: 0, or 1 after any failure.
int run_dialogue(char_source& in, std::FILE* out, std::FILE* err);
