// Time per step of iterate_logistic_map against its yardstick, the bare map
// (the same loop without the period check), measured in the same run; beside
// them the processor's floor, two dependent multiplications in the extended
// format, which is only information: the step's chain is longer by the hand-
// over between adder and multiplier.  Then whole runs of 2^31 - 1 steps on
// periodic orbits, where the period skip ends the run once the orbit is on its
// cycle.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "extended/real.h"
#include "map/logistic_map.h"
#include "ratio_reporter.h"
#include "two_orbits.h"

namespace {

using loop_function = extended_real (*)(extended_real, extended_real, std::int64_t);

constexpr std::int32_t steps_per_call = 1 << 24;
constexpr std::int32_t longest_run = 2147483647;

// Read at run time, so that no constant is folded into the loops.
extended_real runtime_value(long double v) {
  volatile long double copy = v;
  return copy;
}

// Every step of the logistic map, nothing else.
[[gnu::noinline]] extended_real bare_map(extended_real r, extended_real x0, std::int64_t n) {
  const extended_real one = 1;
  extended_real x = x0;
  for (; n > 0; --n) {
    x = (r * x) * (one - x);
  }
  return x;
}

// The critical path of one step: x feeds two multiplications in a row.  With
// b = 1 / a the value stays near x0, clear of subnormals and overflow.
[[gnu::noinline]] extended_real two_dependent_multiplications(extended_real a, extended_real x0,
                                                              std::int64_t n) {
  const extended_real b = 1 / a;
  extended_real x = x0;
  for (; n > 0; --n) {
    x = (x * a) * b;
  }
  return x;
}

void time_per_step(benchmark::State& state, loop_function loop) {
  const extended_real r = runtime_value(3.9L), x0 = runtime_value(0.5L);
  for (auto _ : state) {
    extended_real r_copy = r, x0_copy = x0;
    benchmark::DoNotOptimize(r_copy);  // no call is hoisted out of the timing loop
    benchmark::DoNotOptimize(x0_copy);
    benchmark::DoNotOptimize(loop(r_copy, x0_copy, steps_per_call));
  }
  state.counters["time_per_step"] = benchmark::Counter(
      steps_per_call, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Two orbits side by side, r = 3.9 and 3.99, each in its own period skip as
// the sweep runs them: the time a step of one orbit, half a step of both.
void two_lanes_per_step(benchmark::State& state) {
  const extended_real r0 = runtime_value(3.9L), r1 = runtime_value(3.99L), x0 = runtime_value(0.5L);
  for (auto _ : state) {
    benchmark::DoNotOptimize(run_two_orbits(r0, r1, x0, steps_per_call).last);
  }
  state.counters["time_per_step"] =
      benchmark::Counter(2.0 * steps_per_call, benchmark::Counter::kIsIterationInvariantRate |
                                                   benchmark::Counter::kInvert);
}

void long_run(benchmark::State& state, long double r_value, long double x0_value) {
  const extended_real r = runtime_value(r_value), x0 = runtime_value(x0_value);
  for (auto _ : state) {
    extended_real r_copy = r, x0_copy = x0;
    benchmark::DoNotOptimize(r_copy);
    benchmark::DoNotOptimize(x0_copy);
    benchmark::DoNotOptimize(iterate_logistic_map(r_copy, x0_copy, longest_run));
  }
}

void register_benchmarks() {
  benchmark::RegisterBenchmark("step/two_dependent_multiplications", time_per_step,
                               two_dependent_multiplications);
  benchmark::RegisterBenchmark("step/bare_map", time_per_step, bare_map);
  benchmark::RegisterBenchmark("step/iterate_logistic_map", time_per_step, iterate_logistic_map);
  benchmark::RegisterBenchmark("step/two_lanes", two_lanes_per_step);
  // A fixed point and the period-3 window: on the cycle within a few hundred steps.
  benchmark::RegisterBenchmark("long_run/r=2.5,x0=0.5", long_run, 2.5L, 0.5L)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("long_run/r=3.83,x0=0.5", long_run, 3.83L, 0.5L)
      ->Unit(benchmark::kMicrosecond);
  // Near the end of the period doublings the orbit comes back to a value only
  // after about 9.2e8 steps (period dividing 379,886,528): seconds, not 2^31 steps.
  benchmark::RegisterBenchmark("long_run/r=3.57,x0=0.3", long_run, 3.57L, 0.3L)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  register_benchmarks();
  ratio_reporter reporter(
      {{"step/iterate_logistic_map", "step/bare_map", "iterate_logistic_map / bare map", "1.02"},
       {"step/iterate_logistic_map", "step/two_dependent_multiplications",
        "iterate_logistic_map / two dependent multiplications (the processor's floor)", ""},
       {"step/two_lanes", "step/iterate_logistic_map",
        "a step in two lanes / iterate_logistic_map (one orbit at a time)", ""}},
      "time_per_step");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
