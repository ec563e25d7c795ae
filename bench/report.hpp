// What the benchmark programs share: their table of benchmarks, a console
// reporter that keeps each one's time for the verdicts, and the verdict
// lines printed after the table.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// One benchmark: its name, its function and what it measures.
struct Case {
  const char* name;
  void (*function)(benchmark::State&);
  const char* what;
};

// "Time and CPU: ..." and a line for each case, the names in one column.
template <std::size_t Count>
void printCases(const char* heading, const Case (&cases)[Count]) {
  std::size_t width = 0;
  for (const Case& c : cases) width = std::max(width, std::strlen(c.name));
  std::printf("%s\n", heading);
  for (const Case& c : cases) std::printf("  %-*s %s\n", static_cast<int>(width), c.name, c.what);
  std::fflush(stdout);
}

// The console's table, and the CPU time per iteration of each benchmark in
// ns, by its name: the least of its repetitions when it has them, else its
// one run. On a machine shared with other work, that work only ever adds
// time: the least is the run it disturbed least.
class Recorder : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> nanoseconds;

  Recorder() : ConsoleReporter(OO_None) {}  // no colours: make bench passes it through a pipe

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool least = run.run_type == Run::RT_Aggregate && run.aggregate_name == "least";
      const std::string& name = run.run_name.function_name;
      if (least || (run.run_type == Run::RT_Iteration && aggregated_.count(name) == 0)) {
        nanoseconds[name] =
            run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
        if (least) aggregated_.insert(name);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

 private:
  std::set<std::string> aggregated_;  // the names whose least is recorded
};

// The whole run of a benchmark program: registers the cases (each repeated
// `repetitions` times, only their aggregates shown, when given), takes the
// command line, prints the heading and what each case measures, runs the
// cases the command line picks and gives each one's time in ns. Nothing
// when the command line holds an argument it does not know.
template <std::size_t Count>
std::optional<std::map<std::string, double>> runCases(int argc, char** argv, const char* heading,
                                                      const Case (&cases)[Count],
                                                      int repetitions = 0) {
  for (const Case& c : cases) {
    benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(c.name, c.function);
    if (repetitions > 0) {
      b->Repetitions(repetitions)->ReportAggregatesOnly(true);
      b->ComputeStatistics("least", [](const std::vector<double>& runs) {
        return *std::min_element(runs.begin(), runs.end());
      });
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return std::nullopt;
  printCases(heading, cases);
  Recorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  benchmark::Shutdown();
  std::printf("\n");
  return std::move(recorder.nanoseconds);
}

// "name: 21.4 (goal ≤ 20, lower is better): not met", the measure shown
// with one decimal more than the goal.
inline void printVerdict(const char* name, double measured, double most, int decimals) {
  std::printf("%s: %.*f (goal \u2264 %.*f, lower is better): %s\n", name, decimals + 1, measured,
              decimals, most, measured <= most ? "met" : "not met");
}

}  // namespace bench
