// The rows of measures, one an r, written in blocks by the workers.
#pragma once

#include "sweep/options.h"
#include "runtime/text_sink.h"

int run_measures(const sweep_options& options, text_sink& out);
