/*
 * Blocks share a ring of slots under one mutex: block b uses slot b % size, and written_ marks the
 * start of the window. A worker calls claim, fills the text outside the lock and calls publish.
 * The writer calls next, then release, which opens the slot to the block size places later.
 */
#include "sweep/block_window.h"

text_block* block_window::claim(std::int64_t block) {
  std::unique_lock lock(mutex_);
  const auto size = static_cast<std::int64_t>(slots_.size());
  // With 4 slots, block 6 waits on slot 2 until block 2 is released, which makes written_ 3.
  slot_of(block).freed.wait(lock, [&] { return stopped_ || block < written_ + size; });
  return stopped_ ? nullptr : &slot_of(block).text;
}

bool block_window::writable() const {
  // Woken for a batch of blocks rather than for each one, the writer takes
  // a processor from the workers a few times, not thousands of times.
  const std::int64_t wanted = writer_asleep_ ? std::min(batch_, blocks_ - written_) : 1;
  const auto size = static_cast<std::int64_t>(slots_.size());
  for (std::int64_t block = written_; block < written_ + wanted; ++block) {
    if (!slots_[static_cast<std::size_t>(block % size)].ready) return false;
  }
  return true;
}

void block_window::publish(std::int64_t block) {
  bool wake = false;
  {
    const std::lock_guard lock(mutex_);
    slot_of(block).ready = true;
    wake = writer_asleep_ && writable();
  }
  if (wake) filled_.notify_one();
}

const text_block* block_window::next() {
  std::unique_lock lock(mutex_);
  if (!stopped_ && !writable()) {
    // Set before the wait, so that writable asks for a batch both here and in publish.
    writer_asleep_ = true;
    filled_.wait(lock, [&] { return stopped_ || writable(); });
    writer_asleep_ = false;
  }
  return stopped_ ? nullptr : &slot_of(written_).text;
}

void block_window::release() {
  std::condition_variable* freed = nullptr;
  {
    const std::lock_guard lock(mutex_);
    slot& done = slot_of(written_);
    done.ready = false;
    // Taken before written_ moves on, since slot_of(written_) is then another slot.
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
