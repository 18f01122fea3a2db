// The sweep itself: the orbits of the shard's r values, on worker threads,
// written as the table or counted into the density matrix.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sweep/options.h"
#include "sweep/text_sink.h"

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
