// The density matrix counted on the workers, then written whole.
#pragma once

#include "sweep/options.h"
#include "runtime/text_sink.h"

int run_density(const sweep_options& options, text_sink& out);
