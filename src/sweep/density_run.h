// The density matrix counted on the workers, then written whole.
#pragma once

#include "runtime/text_sink.h"
#include "sweep/options.h"

int run_density(const sweep_options& options, text_sink& out);
