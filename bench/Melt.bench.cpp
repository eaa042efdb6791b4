// The real-melt evaluations against the report's own: one Newtonian
// evaluation of a design, the same design's screw flow with a power-law melt
// (the report's steps for the shape factors plus the flat-plate root-find),
// the flat-plate solver alone, the whole analysis with the audit, and the
// table of a Cross-WLF melt's reduced flow curve that every channel melt of
// such a law builds first.
#include <benchmark/benchmark.h>

#include "melt/Analysis.h"
#include "melt/MasterCurve.h"
#include "melt/PowerLawChannel.h"
#include "model/Evaluation.h"
#include "model/Inputs.h"

namespace morvane::melt {
namespace {

TMeltOptions PowerLaw() {
  TMeltOptions o;
  o.Melt.Model = TMeltModel::PowerLaw;
  o.Melt.Consistency = 20000;
  o.Melt.FlowIndex = 0.4;
  return o;
}

void BM_NewtonianEvaluation(benchmark::State& state) {
  const TInputValues design = InitialInputValues();
  for (auto _ : state) {
    TEvaluation e = EvaluateDesign(design);
    benchmark::DoNotOptimize(e);
  }
}
BENCHMARK(BM_NewtonianEvaluation);

void BM_PowerLawEvaluation(benchmark::State& state) {
  const TInputValues design = InitialInputValues();
  const TMeltOptions options = PowerLaw();
  for (auto _ : state) {
    const TMeltScrew screw(design, options);
    double flow = screw.Flow(design[TInput::PressureDifference]);
    benchmark::DoNotOptimize(flow);
  }
}
BENCHMARK(BM_PowerLawEvaluation);

void BM_FlatPlateFlow(benchmark::State& state) {
  const double n = static_cast<double>(state.range(0)) / 100;
  double G = 0.3;
  for (auto _ : state) {
    benchmark::DoNotOptimize(G);
    double q = FlatPlateFlow(14.137, 0.28, G, 0.02, n);
    benchmark::DoNotOptimize(q);
  }
}
BENCHMARK(BM_FlatPlateFlow)->Arg(20)->Arg(40)->Arg(70)->Arg(100)->Arg(140);

void BM_MeltAnalysis(benchmark::State& state) {
  const TInputValues design = InitialInputValues();
  const TMeltOptions options = PowerLaw();
  for (auto _ : state) {
    TMeltAnalysis a = AnalyzeDesign(design, options);
    benchmark::DoNotOptimize(a);
  }
}
BENCHMARK(BM_MeltAnalysis);

// Polystyrene, Styron 678E (the Cross-WLF set cited in melt/Viscosity.h).
void BM_MasterCurveCrossWlf(benchmark::State& state) {
  const TCrossWlfLaw law(0.252, 308000, 4.76e11, 100, 25.7, 61.06);
  for (auto _ : state) {
    auto table = TMasterCurve::Make(law);
    benchmark::DoNotOptimize(table);
  }
}
BENCHMARK(BM_MasterCurveCrossWlf)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morvane::melt
