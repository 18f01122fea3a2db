// The sweep itself: the orbits of the shard's r values, on worker threads,
// written as the table or counted into the density matrix.
#pragma once

#include "sweep/options.h"
#include "sweep/text_sink.h"

// Writes the header and the rows, or the density matrix, to out: the same
// bytes whatever options.threads is.  Returns 0, or the error number of the
// first write that failed; the workers stop soon after it.
int run_sweep(const sweep_options& options, text_sink& out);
