// Each step of a run on the default inputs, FormatFixed, and the whole
// calculation without I/O.
#include <benchmark/benchmark.h>

#include "bench/WholeCalculation.h"
#include "model/ChannelFlows.h"
#include "model/CorrectionFactors.h"
#include "model/Wats.h"
#include "report/FormatFixed.h"
#include "report/ResultFile.h"
#include "run/CalcRun.h"

namespace morvane::bench {
namespace {

// Builds the record on the first call and keeps it for the whole process, so the benchmarks below
// share one read-only result. They fetch it before their loops, which keeps its cost out of the
// timings.
const TCalcData& DefaultRecord() {
  static const TCalcData d = [] {
    TSilentHost host;
    return WholeCalculation(InitialInputTexts(), host);
  }();
  return d;
}

void BM_ReadInputData(benchmark::State& state) {
  const TInputTexts texts = InitialInputTexts();
  for (auto _ : state) {
    // A new record in each iteration means its construction is timed along with the reading.
    TCalcData d;
    ReadInputData(d, texts, '.');
    benchmark::DoNotOptimize(d);
  }
}
BENCHMARK(BM_ReadInputData);

// A step on a copy of the default record, so every iteration starts alike.
template <void (*Step)(TCalcData&)>
void BM_Step(benchmark::State& state) {
  // The base record has been through the whole calculation, so a step finds the results of earlier
  // stages already filled in and can run alone. The copy is made inside the loop, so its cost is
  // part of the step's figure.
  const TCalcData& base = DefaultRecord();
  for (auto _ : state) {
    TCalcData d = base;
    Step(d);
    benchmark::DoNotOptimize(d);
  }
}
BENCHMARK(BM_Step<CalcBarrelFlows>)->Name("BM_CalcBarrelFlows");
BENCHMARK(BM_Step<CalcCurvatureFactors>)->Name("BM_CalcCurvatureFactors");
BENCHMARK(BM_Step<CalcFde>)->Name("BM_CalcFde");
BENCHMARK(BM_Step<CalcFpe>)->Name("BM_CalcFpe");
BENCHMARK(BM_Step<CalcMeanFlows>)->Name("BM_CalcMeanFlows");

void BM_CalcWats(benchmark::State& state) {
  const TCalcData& d = DefaultRecord();
  for (auto _ : state) {
    // The result is returned rather than stored in the record, so this needs no copy per
    // iteration.
    benchmark::DoNotOptimize(CalcWats(kWatsSliceCount, d.AxialLength, d.ChannelDepth, d.Qd, d.Qp, d.HelixAngle));
  }
}
BENCHMARK(BM_CalcWats);

void BM_FormatFixed(benchmark::State& state) {
  const TCalcData& d = DefaultRecord();
  for (auto _ : state) {
    benchmark::DoNotOptimize(FormatFixed(d.Wats, 9, 3));
    benchmark::DoNotOptimize(FormatFixed(d.Fde, 6, 4));
  }
  // Each iteration formats two numbers, so the item rate counts numbers, not iterations.
  state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_FormatFixed);

void BM_FormatSections(benchmark::State& state) {
  const TCalcData& d = DefaultRecord();
  for (auto _ : state) {
    benchmark::DoNotOptimize(FormatResult1(d, '.'));
    benchmark::DoNotOptimize(FormatResult2(d, '.'));
    benchmark::DoNotOptimize(FormatWats(d, '.'));
  }
}
BENCHMARK(BM_FormatSections);

void BM_WholeCalculation(benchmark::State& state) {
  const TInputTexts texts = InitialInputTexts();
  TSilentHost host;
  for (auto _ : state) benchmark::DoNotOptimize(WholeCalculation(texts, host));
}
BENCHMARK(BM_WholeCalculation);

}  // namespace
}  // namespace morvane::bench
