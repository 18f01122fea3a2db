// The software extended format against the processor's, in the same run:
// nanoseconds per step of the iteration for r = 3.9, x0 = 0.5 (chaos, so no
// step is like the one before), and beside it each format's latency
// yardstick, two dependent multiplications in a chain; then the ratios.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "extended/floating_point_environment.h"
#include "extended/real.h"
#include "extended/soft_extended.h"
#include "map/loop.h"
#include "ratio_reporter.h"
#include "two_orbits.h"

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

// Two orbits side by side, r = 3.9 and 3.9 + 2^-60 (chaos parts them within
// a few dozen steps), in two lanes, half the steps each: the same steps in
// all as the loops above.
template <class Real>
void two_lanes_per_step(benchmark::State& state, Real r0, Real r1, Real x0) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(r0);
    benchmark::DoNotOptimize(x0);
    auto work = run_two_orbits(r0, r1, x0, steps / 2);
    benchmark::DoNotOptimize(work.last);
  }
  state.counters["ns_per_step"] = benchmark::Counter(
      steps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The critical path of a step: x feeds two multiplications in a row.  With
// b = 1 / a the value stays near x0, clear of subnormals and overflow.
template <class Real>
void two_multiplications(benchmark::State& state, Real a, Real b, Real x0) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    Real x = x0;
    for (std::int32_t k = 0; k < steps; ++k) x = (x * a) * b;
    benchmark::DoNotOptimize(x);
  }
  state.counters["ns_per_step"] = benchmark::Counter(
      steps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// 3.9, 1 / 3.9 and 0.5 rounded to the extended format.
constexpr extended_fields r_fields{false, 0x4000, 0xF99999999999999Au};
constexpr extended_fields inverse_r_fields{false, 0x3FFD, 0x8348348348348348u};
constexpr extended_fields r1_fields{false, 0x4000, 0xF99999999999999Eu};
constexpr extended_fields x0_fields{false, 0x3FFE, 0x8000000000000000u};

void x87_step(benchmark::State& state) {
  per_step(state, x87_from_fields(r_fields), x87_from_fields(x0_fields));
}
void software_step(benchmark::State& state) {
  per_step(state, soft_extended::from_fields(r_fields), soft_extended::from_fields(x0_fields));
}
void x87_two_lanes(benchmark::State& state) {
  two_lanes_per_step(state, x87_from_fields(r_fields), x87_from_fields(r1_fields),
                     x87_from_fields(x0_fields));
}
void software_two_lanes(benchmark::State& state) {
  two_lanes_per_step(state, soft_extended::from_fields(r_fields),
                     soft_extended::from_fields(r1_fields), soft_extended::from_fields(x0_fields));
}
void x87_two_multiplications(benchmark::State& state) {
  two_multiplications(state, x87_from_fields(r_fields), x87_from_fields(inverse_r_fields),
                      x87_from_fields(x0_fields));
}
void software_two_multiplications(benchmark::State& state) {
  two_multiplications(state, soft_extended::from_fields(r_fields),
                      soft_extended::from_fields(inverse_r_fields),
                      soft_extended::from_fields(x0_fields));
}
BENCHMARK(x87_two_multiplications)->Unit(benchmark::kMillisecond);
BENCHMARK(software_two_multiplications)->Unit(benchmark::kMillisecond);
BENCHMARK(x87_step)->Unit(benchmark::kMillisecond);
BENCHMARK(software_step)->Unit(benchmark::kMillisecond);
BENCHMARK(x87_two_lanes)->Unit(benchmark::kMillisecond);
BENCHMARK(software_two_lanes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  establish_floating_point_environment();
  benchmark::Initialize(&argc, argv);
  ratio_reporter reporter(
      {{"software_step", "x87_step", "software step / x87 step", "1.5"},
       {"software_step", "software_two_multiplications",
        "software step / two dependent software multiplications", ""},
       {"software_two_multiplications", "x87_two_multiplications",
        "two dependent multiplications, software / x87", ""},
       {"x87_two_lanes", "x87_step", "x87 step in two lanes / x87 step", ""},
       {"software_two_lanes", "software_step", "software step in two lanes / software step", ""}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
}
