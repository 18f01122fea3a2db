// The rows of measures, one an r, written in blocks by the workers.
#pragma once

#include "runtime/text_sink.h"
#include "sweep/options.h"

int run_measures(const sweep_options& options, text_sink& out);
