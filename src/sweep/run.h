// The sweep itself: the orbits of the shard's r values, on worker threads,
// written as the table or counted into the density matrix.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "runtime/text_sink.h"
#include "sweep/density.h"
#include "sweep/options.h"

// The table's blocks in flight, as the man page gives them: blocks of 256
// KiB, 4 to 8 for each worker, but for no more workers than the processors
// (threads beyond them add no speed), and at most 1024 in all.
inline constexpr std::size_t table_block_bytes = std::size_t{1} << 18;
inline constexpr std::int64_t least_blocks_per_worker = 4;
inline constexpr std::int64_t most_blocks_per_worker = 8;
inline constexpr std::int64_t most_blocks_in_flight = 1024;

// Writes the header and the rows, or the density matrix, to out: the same
// bytes whatever options.threads is.  Returns 0, or the error number of the
// first write that failed; the workers stop soon after it.
int run_sweep(const sweep_options& options, text_sink& out);

// The density matrix of options (options.density set) counted into matrix on
// worker threads.  Setting stopped, from any thread, ends the count early,
// leaving matrix incomplete; a worker that fails sets it too.
void count_density(const sweep_options& options, density_columns& matrix,
                   std::atomic<bool>& stopped);

// The density header and the counts, as the sweep writes them; 0 or the
// error number of the first write that failed.
int write_density(const sweep_options& options, const density_matrix& matrix, text_sink& out);
