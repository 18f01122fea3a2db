#include "block_window.h"

std::string* block_window::claim(std::int64_t block) {
  std::unique_lock lock(mutex_);
  const auto size = static_cast<std::int64_t>(slots_.size());
  freed_.wait(lock, [&] { return stopped_ || block < written_ + size; });
  return stopped_ ? nullptr : &slot_of(block).text;
}

void block_window::publish(std::int64_t block) {
  {
    const std::lock_guard lock(mutex_);
    slot_of(block).ready = true;
  }
  filled_.notify_one();
}

const std::string* block_window::next() {
  std::unique_lock lock(mutex_);
  slot& next_slot = slot_of(written_);
  filled_.wait(lock, [&] { return stopped_ || next_slot.ready; });
  return stopped_ ? nullptr : &next_slot.text;
}

void block_window::release() {
  {
    const std::lock_guard lock(mutex_);
    slot_of(written_).ready = false;
    ++written_;
  }
  freed_.notify_all();
}

void block_window::stop() {
  {
    const std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  filled_.notify_all();
  freed_.notify_all();
}

bool block_window::stopped() {
  const std::lock_guard lock(mutex_);
  return stopped_;
}
