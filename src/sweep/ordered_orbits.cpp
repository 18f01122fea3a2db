#include "sweep/ordered_orbits.h"

#include <thread>

#include "sweep/shard_work.h"

ordered_orbits::ordered_orbits(const sweep_options& options, const shard_indices& indices,
                               std::int32_t blocks_per_r, std::int64_t in_flight)
    : options_(options),
      indices_(indices),
      blocks_per_r_(blocks_per_r),
      slot_count_(in_flight + 1),
      slots_(std::make_unique<slot[]>(static_cast<std::size_t>(slot_count_))) {}

bool ordered_orbits::take(std::int64_t position, std::int32_t block,
                          std::span<extended_real> values) {
  slot& s = slot_of(position);
  // The turn comes within a block's steps, tens of microseconds: a worker
  // that went to sleep for it would add the time a wake-up takes to the
  // chain of the orbit's steps, for every block.  So it looks a while first.
  if (block != 0) {
    const std::int64_t key = position * blocks_per_r_ + block;
    for (int look = 0; look < 4096 && s.turn_key.load(std::memory_order_acquire) != key &&
                       !stopped_.load(std::memory_order_relaxed);
         ++look) {
      std::this_thread::yield();
    }
  }
  std::unique_lock lock(s.mutex);
  // A slot is taken over once the orbit before in it has had its last block.
  s.turn.wait(lock, [&] {
    if (stopped_) return true;
    if (block != 0) return s.position == position && s.next_block == block;
    return s.position < position && (s.position < 0 || s.next_block == blocks_per_r_);
  });
  if (stopped_) return false;
  if (block == 0) {
    s.position = position;
    s.orbit.emplace(orbit_of(options_, options_.grid.text(indices_.at(position))));
  }
  s.orbit->fill(values);
  s.next_block = block + 1;
  s.turn_key.store(position * blocks_per_r_ + block + 1, std::memory_order_release);
  lock.unlock();
  s.turn.notify_all();
  return true;
}

void ordered_orbits::stop() {
  stopped_ = true;
  for (std::int64_t k = 0; k < slot_count_; ++k) {
    slot& s = slots_[static_cast<std::size_t>(k)];
    // Through the mutex, so that no waiter is between its look and its sleep.
    { const std::lock_guard lock(s.mutex); }
    s.turn.notify_all();
  }
}
