// Google Benchmark's console table, then ratios of the figures of named
// benchmarks: of the one run, or with --benchmark_repetitions the median of
// them, which the noise of a shared machine moves least.  Each ratio is one
// line, "label = 1.234" or "label = 1.234 (target <= 1.5)", as the
// performance page quotes them.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

struct benchmark_ratio {
  std::string measured;  // benchmark names
  std::string baseline;
  std::string label;
  std::string target;  // empty when there is none
};

class ratio_reporter : public benchmark::ConsoleReporter {
 public:
  // The figure is the counter named `counter`, or without one the real time
  // an iteration.  In colour on a terminal only, as the library's own table.
  explicit ratio_reporter(std::vector<benchmark_ratio> ratios, std::string counter = {})
      : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular),
        ratios_(std::move(ratios)),
        counter_(std::move(counter)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const bool usable = run.run_type == Run::RT_Iteration || run.aggregate_name == "median";
      if (!run.error_occurred && usable) keep_figure(run);
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const benchmark_ratio& ratio : ratios_) {
      const auto measured = figures_.find(ratio.measured);
      const auto baseline = figures_.find(ratio.baseline);
      if (measured == figures_.end() || baseline == figures_.end()) continue;
      char value[32];
      std::snprintf(value, sizeof value, "%.3f", measured->second / baseline->second);
      GetOutputStream() << ratio.label << " = " << value;
      if (!ratio.target.empty()) GetOutputStream() << " (target <= " << ratio.target << ")";
      GetOutputStream() << '\n';
    }
  }

 private:
  void keep_figure(const Run& run) {
    const std::string& name = run.run_name.function_name;
    if (counter_.empty()) {
      figures_[name] = run.GetAdjustedRealTime();
      return;
    }
    const auto found = run.counters.find(counter_);
    if (found != run.counters.end()) figures_[name] = found->second.value;
  }

  std::vector<benchmark_ratio> ratios_;
  std::string counter_;
  std::map<std::string, double> figures_;
};
