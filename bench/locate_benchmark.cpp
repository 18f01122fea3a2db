// The locator's commands with targets: --cascade 13 and 16 against the same
// onsets and superstable points by an unproven Newton iteration in MPFR (no
// slower), --period 12 against seconds of manual time;
// --period 16, every one of its 2048 windows, as information.
#include <benchmark/benchmark.h>

#include <string>

#include "locate/cascade.h"
#include "locate/real_arithmetic.h"
#include "locate/windows.h"
#include "mpfr_newton.h"
#include "ratio_reporter.h"
#include "text/significant_text.h"

namespace {

void cascade(benchmark::State& state, int depth) {
  for (auto _ : state) {
    std::string text = cascade_table(locate_cascade(depth), most_significant_digits);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK_CAPTURE(cascade, 13, 13)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(cascade, 16, 16)->Unit(benchmark::kMillisecond);

void mpfr_newton_cascade(benchmark::State& state, int depth) {
  for (auto _ : state) {
    auto values = mpfr_newton::cascade(depth);
    benchmark::DoNotOptimize(values);
  }
}
BENCHMARK_CAPTURE(mpfr_newton_cascade, 13, 13)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(mpfr_newton_cascade, 16, 16)->Unit(benchmark::kMillisecond);

void windows(benchmark::State& state, int period) {
  for (auto _ : state) {
    std::string text = window_table(locate_windows(period, real_of(1), real_of(4)), period,
                                    most_significant_digits);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK_CAPTURE(windows, 12, 12)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(windows, 16, 16)->Unit(benchmark::kMillisecond);

// The yardstick of an absolute target.
void one_second(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(1.0);
}
BENCHMARK(one_second)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  ratio_reporter reporter(
      {{"cascade/13", "mpfr_newton_cascade/13", "locate --cascade 13 / MPFR Newton", "1.0"},
       {"cascade/16", "mpfr_newton_cascade/16", "locate --cascade 16 / MPFR Newton", "1.0"},
       {"windows/12", "one_second", "locate --period 12 / one second", "5"},
       {"windows/16", "one_second", "locate --period 16 / one second", ""}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
}
