/*
 * Picks the run by mode: density wins over measure, and the table is the default.
 */
#include "sweep/run.h"

#include "sweep/density_run.h"
#include "sweep/measure_run.h"
#include "sweep/table_run.h"

int run_sweep(const sweep_options& options, text_sink& out) {
  if (options.density) return run_density(options, out);
  return options.measure ? run_measures(options, out) : run_table(options, out);
}
