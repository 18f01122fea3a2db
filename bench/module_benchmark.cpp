// The Python module's measure against the sweep's --measure on the same
// grid, in the same process: the module imported into an interpreter this
// program embeds, from the build folder, and the sweep's whole run, rows
// formatted, into a sink that throws them away.  Both on one thread and on
// two, the work on worker threads: real time.
#include <benchmark/benchmark.h>
#include <pybind11/embed.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ratio_reporter.h"
#include "runtime/text_sink.h"
#include "sweep/options.h"
#include "sweep/run.h"

namespace py = pybind11;

namespace {

// The grid of the default range, as the users measure it: most r
// periodic, their cycles certified, the chaotic ones' exponents settled.
constexpr const char* r_from = "2.8";
constexpr const char* r_to = "4";
constexpr std::int32_t r_count = 4000;
constexpr std::int32_t points = 1000;

class discarding_sink final : public text_sink {
 public:
  int write(std::string_view text) override {
    bytes_ += text.size();
    return 0;
  }

 private:
  std::size_t bytes_ = 0;
};

void program_measure(benchmark::State& state, int threads) {
  const std::string count = std::to_string(r_count), shown = std::to_string(points),
                    workers = std::to_string(threads);
  const std::vector<std::string_view> arguments = {"--from",    r_from,      "--to",     r_to,
                                                   "--r-count", count,       "--points", shown,
                                                   "--measure", "--threads", workers};
  const sweep_options options = *parse_sweep_options(arguments, 1);
  discarding_sink out;
  for (auto _ : state) benchmark::DoNotOptimize(run_sweep(options, out));
}

void module_measure(benchmark::State& state, int threads) {
  const py::object measure = py::module_::import("logistic_map").attr("measure");
  for (auto _ : state) {
    const py::object records =
        measure(r_from, r_to, r_count, py::arg("points") = points, py::arg("threads") = threads);
    benchmark::DoNotOptimize(records.ptr());
  }
}

std::string name(const char* side, int threads) {
  return std::string(side) + "/" + std::to_string(r_count) + "x" + std::to_string(points) + "/" +
         std::to_string(threads);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const py::scoped_interpreter interpreter;
  py::module_::import("sys").attr("path").attr("insert")(0, LOGISTIC_MAP_PYTHON_PACKAGE_PARENT);
  std::vector<benchmark_ratio> ratios;
  for (const int threads : {1, 2}) {
    benchmark::RegisterBenchmark(name("program", threads).c_str(), program_measure, threads)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(name("module", threads).c_str(), module_measure, threads)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    ratios.push_back({name("module", threads), name("program", threads),
                      "module measure / sweep --measure, " + std::to_string(threads) +
                          (threads == 1 ? " thread" : " threads"),
                      "1.3"});
  }
  ratio_reporter reporter(std::move(ratios));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
