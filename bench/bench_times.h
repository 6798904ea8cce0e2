// Runs the benchmarks of a program and keeps each one's time per iteration, so that the program
// can print its ratios against a floor measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace vx::bench {

class BenchTimes : public benchmark::ConsoleReporter {
 public:
  // Runs every benchmark selected on the command line, printing them as the console does.
  BenchTimes(int* argc, char** argv) {
    benchmark::Initialize(argc, argv);
    benchmark::RunSpecifiedBenchmarks(this);
  }
  ~BenchTimes() override { benchmark::Shutdown(); }

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  // The time of one benchmark ("BM_Name/arg"), 0 when it did not run.
  double operator()(const std::string& name) const {
    auto it = times_.find(name);
    return it == times_.end() ? 0.0 : it->second;
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace vx::bench
