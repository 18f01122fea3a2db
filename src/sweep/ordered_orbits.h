// The orbits of r values whose rows span several blocks, each stepped in
// order, a block's points at a time, by whichever worker has that block:
// the steps of one orbit stay in one chain (a step needs the one before),
// while the text of its blocks, which costs some fifteen times the steps,
// is written on every worker at once.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>

#include "map/orbit.h"
#include "sweep/options.h"
#include "sweep/positions.h"

class ordered_orbits {
 public:
  // The orbits of the shard's positions, blocks_per_r blocks each; at most
  // in_flight of them between their first block and their last at once
  // (the blocks in flight bound them).
  ordered_orbits(const sweep_options& options, const shard_indices& indices,
                 std::int32_t blocks_per_r, std::int64_t in_flight);

  // values = the points of block `block` of the orbit at position, the
  // block's first point x(skip + block * rows_per_block) for rows_per_block
  // values.size() (all blocks but the last); waits until block - 1's points
  // were taken.  False once stopped.
  bool take(std::int64_t position, std::int32_t block, std::span<extended_real> values);

  // Every waiting worker returns false, and every one after it.
  void stop();

 private:
  struct slot {
    std::mutex mutex;
    std::condition_variable turn;
    std::int64_t position = -1;  // the orbit's, once its first block is taken
    std::int32_t next_block = 0;
    // position * blocks_per_r + next_block, for a look without the mutex.
    std::atomic<std::int64_t> turn_key{-1};
    std::optional<logistic_orbit> orbit;
  };

  slot& slot_of(std::int64_t position) {
    return slots_[static_cast<std::size_t>(position % slot_count_)];
  }

  const sweep_options& options_;
  const shard_indices& indices_;
  std::int32_t blocks_per_r_;
  std::int64_t slot_count_;
  std::unique_ptr<slot[]> slots_;
  std::atomic<bool> stopped_{false};
};
