// The table of x(n), one row a point, written in blocks by the workers.
#pragma once

#include "runtime/text_sink.h"
#include "sweep/options.h"

int run_table(const sweep_options& options, text_sink& out);
