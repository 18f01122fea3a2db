#include "block_window.h"

text_block* block_window::claim(std::int64_t block) {
  std::unique_lock lock(mutex_);
  const auto size = static_cast<std::int64_t>(slots_.size());
  slot_of(block).freed.wait(lock, [&] { return stopped_ || block < written_ + size; });
  return stopped_ ? nullptr : &slot_of(block).text;
}

void block_window::publish(std::int64_t block) {
  bool awaited = false;
  {
    const std::lock_guard lock(mutex_);
    slot_of(block).ready = true;
    awaited = block == written_;
  }
  // The writer waits only for the block it writes next; waking it for any
  // other would cost a switch to a thread that goes straight back to sleep.
  if (awaited) filled_.notify_one();
}

const text_block* block_window::next() {
  std::unique_lock lock(mutex_);
  slot& next_slot = slot_of(written_);
  filled_.wait(lock, [&] { return stopped_ || next_slot.ready; });
  return stopped_ ? nullptr : &next_slot.text;
}

void block_window::release() {
  std::condition_variable* freed = nullptr;
  {
    const std::lock_guard lock(mutex_);
    slot& done = slot_of(written_);
    done.ready = false;
    freed = &done.freed;
    ++written_;
  }
  freed->notify_all();
}

void block_window::stop() {
  {
    const std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  filled_.notify_all();
  for (slot& each : slots_) each.freed.notify_all();
}

bool block_window::stopped() {
  const std::lock_guard lock(mutex_);
  return stopped_;
}
