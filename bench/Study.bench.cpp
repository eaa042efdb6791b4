// Sweeps against single evaluations: the cost per design of a one-thread
// sweep next to EvaluateDesign alone over the same designs, and the sweep on
// 1, 2 and all threads; a power-law melt's sweep on 1 and 2 threads.
// scripts/bench.sh prints the ratios.
#include <benchmark/benchmark.h>

#include <thread>

#include "model/Evaluation.h"
#include "study/Sweep.h"

namespace morvane::study {
namespace {

constexpr std::uint64_t kRows = 20'000;

// The designs of both benchmarks: the initial inputs over a range of pressures.
const std::vector<TRange>& Ranges() {
  static const std::vector<TRange> ranges = {ParseRange("pressure-difference=50:150:" + std::to_string(kRows))};
  return ranges;
}

void BM_SingleEvaluation(benchmark::State& state) {
  const std::vector<double>& pressures = Ranges()[0].Values;
  TInputValues inputs = InitialInputValues();
  std::size_t i = 0;
  for (auto _ : state) {
    inputs[TInput::PressureDifference] = pressures[i];
    if (++i == pressures.size()) i = 0;
    benchmark::DoNotOptimize(EvaluateDesign(inputs));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SingleEvaluation);

// One iteration is a whole sweep of kRows designs; items are designs.
void BM_Sweep(benchmark::State& state) {
  TSweepOptions options;
  options.Threads = static_cast<int>(state.range(0));
  double sum = 0;
  const auto sink = [&](const TSweepRow& row) { sum += row.Evaluation.Data.Output; };
  for (auto _ : state) {
    RunSweep(TStudyDesign{}, Ranges(), sink, options);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kRows));
  state.counters["rows"] = static_cast<double>(kRows);
}
BENCHMARK(BM_Sweep)
    ->Apply([](benchmark::internal::Benchmark* b) {
      b->Arg(1)->Arg(2);
      if (const unsigned cores = std::thread::hardware_concurrency(); cores > 2) b->Arg(static_cast<int>(cores));
    })
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The same with a power-law melt as a sweep of it runs: a flight clearance,
// a capillary die whose operating point is found by bracketing, and the
// melt's columns (leakage, power, temperature rise) on every row.
constexpr std::uint64_t kMeltRows = 2'000;

void BM_PowerLawSweep(benchmark::State& state) {
  TStudyDesign design;
  design.Melt.Melt.Model = melt::TMeltModel::PowerLaw;
  design.Melt.Melt.Consistency = 20000;
  design.Melt.Melt.FlowIndex = 0.4;
  design.Melt.FlightClearance = 0.02;
  design.Dies = {ParseDieText("capillary:radius=0.2,length=2")};
  static const std::vector<TRange> ranges = {ParseRange("screw-speed=20:120:" + std::to_string(kMeltRows))};
  TSweepOptions options;
  options.Threads = static_cast<int>(state.range(0));
  options.MeltFigures = true;
  double sum = 0;
  const auto sink = [&](const TSweepRow& row) {
    if (row.Point) sum += row.Point->Barrel.Output;
    if (row.Melt) sum += row.Melt->Power.Shaft;
  };
  for (auto _ : state) {
    RunSweep(design, ranges, sink, options);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kMeltRows));
  state.counters["rows"] = static_cast<double>(kMeltRows);
}
BENCHMARK(BM_PowerLawSweep)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morvane::study
