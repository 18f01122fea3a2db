#include "explore/measure_body.h"

#include <cerrno>

#include "runtime/text_sink.h"
#include "sweep/grid.h"
#include "sweep/run.h"

namespace {

// Memory that refuses the next write once stopped is set: the sweep's
// writer then stops its workers, as it does when standard output fails.
class stoppable_sink final : public text_sink {
 public:
  stoppable_sink(std::string& text, const std::atomic<bool>& stopped)
      : text_(text), stopped_(stopped) {}
  int write(std::string_view text) override {
    if (stopped_) return ECANCELED;
    text_.append(text);
    return 0;
  }

 private:
  std::string& text_;
  const std::atomic<bool>& stopped_;
};

}  // namespace

std::optional<std::string> measure_text(const sweep_options& options, std::atomic<bool>& stopped) {
  std::string text;
  stoppable_sink sink(text, stopped);
  if (run_sweep(options, sink) != 0 || stopped) return std::nullopt;
  return text;
}

std::int64_t measure_text_bound(const sweep_options& options) {
  constexpr std::int64_t counts = 4 * 20;
  constexpr std::int64_t measures = 2 * 32;
  constexpr std::int64_t separators = 8;  // seven tabs and the line's end
  // The heading line is shorter than a row.
  const std::int64_t row = std::int64_t{r_grid::longest_text} +
                           static_cast<std::int64_t>(options.x0_text.size()) + counts + measures +
                           separators;
  return (std::int64_t{options.grid.size()} + 1) * row;
}
