// The software extended format against the processor's, in the same run:
// nanoseconds per step of the iteration for r = 3.9, x0 = 0.5 (chaos, so no
// step is like the one before), and the ratio of the two.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <vector>
#include <string>

#include "extended_real.h"
#include "floating_point_environment.h"
#include "logistic_map_loop.h"
#include "soft_extended.h"

namespace {
constexpr std::int32_t steps = 1'000'000;

template <class Real>
void per_step(benchmark::State& state, Real r, Real x0) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(r);
    benchmark::DoNotOptimize(x0);
    Real x = iterate_map(r, x0, steps);
    benchmark::DoNotOptimize(x);
  }
  state.counters["ns_per_step"] = benchmark::Counter(
      steps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// 3.9 and 0.5 rounded to the extended format.
constexpr extended_fields r_fields{false, 0x4000, 0xF99999999999999Au};
constexpr extended_fields x0_fields{false, 0x3FFE, 0x8000000000000000u};

void hardware(benchmark::State& state) {
  per_step(state, x87_from_fields(r_fields), x87_from_fields(x0_fields));
}
void software(benchmark::State& state) {
  per_step(state, soft_extended::from_fields(r_fields), soft_extended::from_fields(x0_fields));
}
BENCHMARK(hardware)->Unit(benchmark::kMillisecond);
BENCHMARK(software)->Unit(benchmark::kMillisecond);

// Keeps the time per iteration of each benchmark for the ratio: of the one
// run, or with --benchmark_repetitions the median of them, which the noise
// of a shared machine moves least.
class ratio_reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
        seconds_[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  [[nodiscard]] double seconds(const std::string& name) const {
    const auto found = seconds_.find(name);
    return found == seconds_.end() ? 0 : found->second;
  }

 private:
  std::map<std::string, double> seconds_;
};
}  // namespace

int main(int argc, char** argv) {
  establish_floating_point_environment();
  benchmark::Initialize(&argc, argv);
  ratio_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (reporter.seconds("hardware") > 0 && reporter.seconds("software") > 0) {
    std::printf("software / hardware time per step: %.3f (target at most 1.5)\n",
                reporter.seconds("software") / reporter.seconds("hardware"));
  }
  benchmark::Shutdown();
}
