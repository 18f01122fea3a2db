/*
 * Drains the window on the calling thread, one block at a time, up to the first failed write.
 */
#include "sweep/shard_work.h"

int write_blocks(std::string_view header, std::int64_t blocks, block_window& window,
                 worker_threads& threads, text_sink& out) {
  int error = out.write(header);
  for (std::int64_t block = 0; block < blocks && error == 0; ++block) {
    const text_block* const text = window.next();
    if (text == nullptr) break;  // a worker failed; join() says why
    error = out.write(text->text());
    window.release();
  }
  // Must precede join(), so that workers stop claiming blocks nobody will write.
  if (error != 0) window.stop();
  threads.join();
  return error != 0 ? error : out.flush();
}
