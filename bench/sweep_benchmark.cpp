// The sweep against the step: the orbits of a grid of r, computed as the
// sweep computes them (x(N) by iterate_logistic_map, then the loop's step
// into blocks), per step beside iterate_logistic_map's own step in the same
// run, and with the measures of --measure; then whole sweeps on one
// thread, rows formatted, into a sink that throws them away.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "map/logistic_map.h"
#include "map/orbit.h"
#include "measure/attracting_cycle.h"
#include "measure/lyapunov.h"
#include "measure/measure.h"
#include "one_orbit_density.h"
#include "ratio_reporter.h"
#include "runtime/text_sink.h"
#include "sweep/density.h"
#include "sweep/grid.h"
#include "sweep/options.h"
#include "sweep/run.h"
#include "text/whole_real.h"

namespace {

// Chaotic r values, so that no period skip shortens the runs: every step is taken.
constexpr std::int32_t grid_steps = 64, skip = 1000, points = 10000;
constexpr std::int32_t block_size = 1024;  // about the rows of a block of the table
constexpr std::int64_t steps_per_grid = std::int64_t{grid_steps} * (skip + points);

void set_time_per_step(benchmark::State& state, std::int64_t steps) {
  state.counters["time_per_step"] =
      benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

std::vector<extended_real> grid_values() {
  const r_grid grid("3.9", "3.999", grid_steps);
  std::vector<extended_real> values;
  for (std::int32_t i = 0; i < grid.size(); ++i)
    values.push_back(read_whole_real(grid.text(i)).value);
  return values;
}

void sweep_orbits(benchmark::State& state) {
  const std::vector<extended_real> rs = grid_values();
  const extended_real x0 = read_whole_real("0.3").value;
  std::vector<extended_real> block(block_size);
  for (auto _ : state) {
    for (const extended_real r : rs) {
      logistic_orbit orbit(r, x0, skip);
      for (std::int32_t done = 0; done < points; done += block_size) {
        orbit.fill(block);
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
      }
    }
  }
  set_time_per_step(state, std::int64_t{grid_steps} *
                               (skip + (points + block_size - 1) / block_size * block_size));
}

// The orbits again, each r's points held whole and measured as --measure
// does: the cycle approached and refined, the floating-point cycle and the
// Lyapunov exponent's text over whole turns.
void measure_orbits(benchmark::State& state) {
  const std::vector<extended_real> rs = grid_values();
  const extended_real x0 = read_whole_real("0.3").value;
  std::vector<extended_real> values(points);
  for (auto _ : state) {
    for (const extended_real r : rs) {
      logistic_orbit orbit(r, x0, skip);
      orbit.fill(values);
      const attracting_cycle cycle = approached_cycle(r, values);
      benchmark::DoNotOptimize(cycle.multiplier);
      benchmark::DoNotOptimize(cycle_length(values));
      benchmark::DoNotOptimize(lyapunov_text(r, lyapunov_points(values, cycle.period), 0));
    }
  }
  set_time_per_step(state, steps_per_grid);
}

// Long orbits, periodic and chaotic: a million points of each r after the
// skip, filled block by block as the table fills them.
const char* const long_orbit_r[] = {"3.5", "3.83", "3.9", "3.99"};
constexpr std::int32_t long_points = 1000000;

void long_orbits(benchmark::State& state) {
  const extended_real x0 = read_whole_real("0.3").value;
  std::vector<extended_real> block(block_size);
  for (auto _ : state) {
    for (const char* r : long_orbit_r) {
      logistic_orbit orbit(read_whole_real(r).value, x0, skip);
      for (std::int32_t done = 0; done < long_points; done += block_size) {
        orbit.fill(block);
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
      }
    }
  }
  set_time_per_step(state, std::int64_t{std::size(long_orbit_r)} * (skip + long_points));
}

// Their measures as --measure takes them from a long orbit: run again for
// each pass rather than held, the row's texts written.
void long_orbits_measured(benchmark::State& state) {
  const extended_real x0 = read_whole_real("0.3").value;
  for (auto _ : state) {
    for (const char* r : long_orbit_r) {
      const logistic_orbit orbit(read_whole_real(r).value, x0, skip);
      const orbit_measures measures = measure_orbit_run_again(orbit.r(), orbit.next(), long_points);
      benchmark::DoNotOptimize(measures.lyapunov_text(0));
      benchmark::DoNotOptimize(measures.multiplier_text(0));
    }
  }
  set_time_per_step(state, std::int64_t{std::size(long_orbit_r)} * (skip + long_points));
}

// The same number of steps from the same r values, each r one call.
void iterate_orbits(benchmark::State& state) {
  const std::vector<extended_real> rs = grid_values();
  const extended_real x0 = read_whole_real("0.3").value;
  for (auto _ : state) {
    for (const extended_real r : rs) {
      extended_real r_copy = r;
      benchmark::DoNotOptimize(r_copy);
      benchmark::DoNotOptimize(iterate_logistic_map(r_copy, x0, skip + points));
    }
  }
  set_time_per_step(state, steps_per_grid);
}

// The chaotic density frame: 1200 r values from 3.9 to 4, each 10,000 steps
// skipped and 20,000 points counted into 1200 x 800 cells, 36 million steps.
const std::vector<std::string_view> chaotic_frame = {
    "--density", "1200x800", "--from", "3.9",      "--to",  "4",         "--r-count",
    "1200",      "--skip",   "10000",  "--points", "20000", "--threads", "1"};

// The explorer's default view: 1200 r values from 2.8 to 4, most of them
// periodic, 1000 steps skipped and 2000 points each, 3.6 million steps.
const std::vector<std::string_view> default_view = {
    "--density", "1200x800", "--from", "2.8",  "--to",     "4",    "--r-count", "1200",
    "--x0",      "0.3",      "--skip", "1000", "--points", "2000", "--threads", "1"};

// Its yardstick: the textbook loop, each r's orbit one step after the
// other, with each point narrowed to binary64, times the row count, into
// the same matrix.  Its edges are binary64's rounded products, not the
// exact ones the program finds, so its counts may differ in a few cells.
void textbook_density(benchmark::State& state) {
  const sweep_options options = *parse_sweep_options(chaotic_frame, 1);
  const density_size size = *options.density;
  std::vector<extended_real> rs;
  for (std::int32_t i = 0; i < options.grid.size(); ++i)
    rs.push_back(read_whole_real(options.grid.text(i)).value);
  std::vector<std::uint64_t> counts(static_cast<std::size_t>(size.columns) *
                                    static_cast<std::size_t>(size.rows));
  const extended_real one{1};
  for (auto _ : state) {
    for (std::size_t i = 0; i < rs.size(); ++i) {
      // Before the orbit: x87 values live across a call are kept in memory.
      std::uint64_t* const column =
          counts.data() + static_cast<std::size_t>(density_column(
                              static_cast<std::int32_t>(i), options.grid.size(), size.columns)) *
                              static_cast<std::size_t>(size.rows);
      const extended_real r = rs[i];
      extended_real x = options.x0;
      for (std::int32_t k = 0; k < options.skip; ++k) x = (r * x) * (one - x);
      for (std::int32_t k = 0; k < options.points; ++k) {
        const double v = narrow_to_binary64(x);
        if (v >= 0 && v < 1) ++column[static_cast<std::size_t>(v * size.rows)];
        x = (r * x) * (one - x);
      }
    }
    benchmark::DoNotOptimize(counts.data());
    benchmark::ClobberMemory();
  }
  set_time_per_step(state, std::int64_t{options.grid.size()} * (options.skip + options.points));
}

// The program's count of a frame on one thread, the chaotic one or the
// explorer's default view, its orbits two side by side; or the yardstick of
// the lanes, the same count one orbit at a time.
void density_frame(benchmark::State& state, std::vector<std::string_view> frame,
                   bool in_lanes) {
  const sweep_options options = *parse_sweep_options(frame, 1);
  for (auto _ : state) {
    density_matrix matrix(*options.density);
    if (in_lanes) {
      std::atomic<bool> stopped{false};
      count_density(options, matrix, stopped);
    } else {
      count_density_one_orbit_at_a_time(options, matrix);
    }
    benchmark::DoNotOptimize(matrix.counts().data());
  }
  set_time_per_step(state, std::int64_t{options.grid.size()} * (options.skip + options.points));
}

class discarding_sink final : public text_sink {
 public:
  int write(std::string_view text) override {
    bytes_ += text.size();
    return 0;
  }
  std::size_t bytes_ = 0;
};

void whole_sweep(benchmark::State& state, std::vector<std::string_view> arguments) {
  arguments.insert(arguments.end(), {"--threads", "1"});
  const sweep_options options = *parse_sweep_options(arguments, 1);
  discarding_sink out;
  for (auto _ : state) {
    benchmark::DoNotOptimize(run_sweep(options, out));
  }
  const double rows = static_cast<double>(options.grid.size()) * options.points;
  state.counters["time_per_row"] = benchmark::Counter(
      rows, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["bytes_per_row"] =
      static_cast<double>(out.bytes_) / static_cast<double>(state.iterations()) / rows;
}

// Ten million rows of few or many r values on 1, 2 or 3 threads: where the
// r values are few, each long orbit's blocks are written on every thread.
void threaded_table(benchmark::State& state, std::string r_count, std::string points,
                    std::string threads) {
  std::vector<std::string_view> arguments = {"--from", "3.9", "--to", "4", "--r-count", r_count};
  if (r_count == "1") arguments = {"--r", "3.9"};
  arguments.insert(arguments.end(), {"--points", points, "--threads", threads});
  const sweep_options options = *parse_sweep_options(arguments, 1);
  discarding_sink out;
  for (auto _ : state) {
    benchmark::DoNotOptimize(run_sweep(options, out));
  }
  set_time_per_step(state, std::int64_t{options.grid.size()} * options.points);
}

// The shapes of threaded_table, r values x points.
constexpr const char* table_shapes[][2] = {
    {"1000", "10000"}, {"100", "100000"}, {"10", "1000000"}, {"1", "10000000"}};

std::string threaded_name(const char* const shape[2], int threads) {
  return std::string("threads/") + shape[0] + "x" + shape[1] + "/" + std::to_string(threads);
}

void register_benchmarks() {
  benchmark::RegisterBenchmark("step/iterate_logistic_map", iterate_orbits)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("step/sweep_orbit", sweep_orbits)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("step/sweep_orbit_measured", measure_orbits)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("long/orbit", long_orbits)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("long/orbit_measured_run_again", long_orbits_measured)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("density/textbook_loop", textbook_density)
      ->Unit(benchmark::kMillisecond);
  // The frames are counted on worker threads: real time.
  const struct {
    const char* name;
    const std::vector<std::string_view>& frame;
    bool in_lanes;
  } frames[] = {{"density/one_lane", chaotic_frame, false},
                {"density/two_lanes", chaotic_frame, true},
                {"density/default_view_one_lane", default_view, false},
                {"density/default_view_two_lanes", default_view, true}};
  for (const auto& f : frames) {
    benchmark::RegisterBenchmark(f.name, density_frame, f.frame, f.in_lanes)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  // The work is the worker's and the writer's, not the timing thread's: real time.
  benchmark::RegisterBenchmark("table/default_grid", whole_sweep, std::vector<std::string_view>{})
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark(
      "table/4000x1000", whole_sweep,
      std::vector<std::string_view>{"--r-count", "4000", "--points", "1000"})
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  for (const auto& shape : table_shapes) {
    for (const int threads : {1, 2, 3}) {
      benchmark::RegisterBenchmark(threaded_name(shape, threads).c_str(), threaded_table,
                                   std::string(shape[0]), std::string(shape[1]),
                                   std::to_string(threads))
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
  }
}

// Three threads against one, for each shape: at most 1/2.7 where the r
// values are ten, 1/2.5 where there is one.
std::vector<benchmark_ratio> thread_ratios() {
  std::vector<benchmark_ratio> ratios;
  for (const auto& shape : table_shapes) {
    const std::string target = std::string(shape[0]) == "10"  ? "0.370"
                               : std::string(shape[0]) == "1" ? "0.400"
                                                              : "";
    for (const int threads : {2, 3}) {
      ratios.push_back({threaded_name(shape, threads), threaded_name(shape, 1),
                        std::string("table ") + shape[0] + " r x " + shape[1] + " points, " +
                            std::to_string(threads) + " threads / one thread",
                        threads == 3 ? target : ""});
    }
  }
  return ratios;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  register_benchmarks();
  std::vector<benchmark_ratio> ratios = {
      {"step/sweep_orbit", "step/iterate_logistic_map", "sweep orbit / iterate_logistic_map",
       "1.1"},
      {"step/sweep_orbit_measured", "step/sweep_orbit",
       "sweep orbit with its measures / sweep orbit", "2"},
      {"long/orbit_measured_run_again", "long/orbit", "long orbit measured, run again / long orbit",
       "2.2"},
      {"density/two_lanes", "density/textbook_loop",
       "chaotic density frame, two lanes / textbook loop with its counting", "0.625"},
      {"density/one_lane", "density/textbook_loop",
       "chaotic density frame, one lane / textbook loop with its counting", ""}};
  for (benchmark_ratio& ratio : thread_ratios()) ratios.push_back(std::move(ratio));
  ratio_reporter reporter(std::move(ratios), "time_per_step");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
