// The shard's r values as positions 0, 1, ... in grid order, and the
// counter that hands them out to the workers.
#pragma once

#include <atomic>
#include <cstdint>

#include "sweep/options.h"

// The grid indices of the shard's r values, i = first + position * stride,
// in grid order.
class shard_indices {
 public:
  shard_indices(std::int32_t grid_size, sweep_shard shard)
      : first_(shard.index - 1),
        stride_(shard.count),
        count_(first_ < grid_size ? (grid_size - 1 - first_) / stride_ + 1 : 0) {}
  [[nodiscard]] std::int32_t count() const { return count_; }
  [[nodiscard]] std::int32_t at(std::int64_t position) const {
    return static_cast<std::int32_t>(first_ + position * stride_);
  }

 private:
  std::int32_t first_;
  std::int32_t stride_;
  std::int32_t count_;
};

// Hands out the shard's positions in order, one at a time, to any thread.
class position_counter {
 public:
  explicit position_counter(std::int64_t count) : count_(count) {}
  // The next position, or -1 when there is none left.
  std::int64_t take() {
    const std::int64_t position = next_.fetch_add(1, std::memory_order_relaxed);
    return position < count_ ? position : -1;
  }

 private:
  std::atomic<std::int64_t> next_{0};
  std::int64_t count_;
};
