// The table of x(n), one row a point, written in blocks by the workers.
#pragma once

#include "sweep/options.h"
#include "runtime/text_sink.h"

int run_table(const sweep_options& options, text_sink& out);
