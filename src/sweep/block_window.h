// The blocks of rows in flight between the workers, which fill them in any
// order, and the one writer, which writes them in order.  The window holds a
// fixed number of blocks: block b can be filled once the writer is done with
// block b - size, so memory stays bounded however long the table.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <vector>

#include "extended/real.h"

// One block's text, in room kept from block to block.
struct text_block {
  std::vector<char> room;
  std::size_t size = 0;
  // Room for the points of the rows, where a worker takes them all before
  // writing any: with the blocks, not the workers, so bounded as they are.
  std::vector<extended_real> points;
  [[nodiscard]] std::string_view text() const { return {room.data(), size}; }
};

class block_window {
 public:
  // size blocks in flight, of blocks in all.
  block_window(std::int64_t size, std::int64_t blocks)
      : slots_(static_cast<std::size_t>(size)),
        blocks_(blocks),
        batch_(std::max<std::int64_t>(1, size / 2)) {}

  // For a worker: waits until block may be filled and returns its text to
  // fill, or nullptr once stopped.
  text_block* claim(std::int64_t block);
  // The block's text is complete.
  void publish(std::int64_t block);

  // For the writer: waits for the next block in order and returns its text,
  // or nullptr once stopped; then release() when it is written.
  const text_block* next();
  void release();

  void stop();
  bool stopped();

 private:
  struct slot {
    text_block text;
    bool ready = false;
    // The worker whose block comes into the window when this slot is
    // freed waits here, so that freeing it wakes no other.
    std::condition_variable freed;
  };
  slot& slot_of(std::int64_t block) {
    return slots_[static_cast<std::size_t>(block % static_cast<std::int64_t>(slots_.size()))];
  }
  // Whether the writer may go on: its next block is ready, and, if it is
  // asleep, so are enough after it to be worth waking it for.  Half the
  // window at most, so that the workers can always fill them.
  [[nodiscard]] bool writable() const;

  std::mutex mutex_;
  std::condition_variable filled_;  // the writer waits here
  std::vector<slot> slots_;
  std::int64_t blocks_;
  std::int64_t batch_;
  std::int64_t written_ = 0;  // blocks the writer is done with
  bool writer_asleep_ = false;
  bool stopped_ = false;
};
