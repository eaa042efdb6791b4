// The profile as the studies run it: a three-zone screw before a capillary
// die, its flow found where the screw meets the die at the discharge
// temperature (a march for every try), and a sweep of such profiles on one
// thread and on two.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "study/MeltingSettings.h"
#include "study/ScrewProfile.h"
#include "study/StudyDesign.h"
#include "study/Sweep.h"

namespace morvane::study {
namespace {

// Feed, taper, metering under a heated barrel; a power-law melt; one die.
TStudyDesign ScrewBeforeADie() {
  TStudyDesign d;
  d.Profile.Zones = {{4, 0.9, 0.9, 180.0}, {6, 0.9, 0.28, 220.0}, {10, 0.28, 0.28, 200.0}};
  d.Profile.HeatTransfer = 300;
  d.Melt.Melt.Model = melt::TMeltModel::PowerLaw;
  d.Melt.Melt.Consistency = 20000;
  d.Melt.Melt.FlowIndex = 0.45;
  d.Melt.Melt.Temperature = 190;
  d.Melt.Melt.ReferenceTemperature = 200;
  d.Melt.Melt.TemperatureSensitivity = 0.01;
  d.Dies = {ParseDieText("capillary:radius=0.3,length=3")};
  return d;
}

// The same screw without its die, fed with pellets that melt from the start
// of its second zone (data of the order of a polyethylene, for the arithmetic).
TStudyDesign ScrewFedWithPellets() {
  TStudyDesign d = ScrewBeforeADie();
  d.Dies.clear();
  TMeltingValues& m = d.Profile.Melting.Given;
  m.SolidDensity = 0.55;
  m.SolidTemperature = 25;
  m.MeltingPoint = 110;
  m.HeatOfFusion = 130;
  m.SolidHeatCapacity = 2.3;
  m.MeltConductivity = 0.25;
  return d;
}

void BM_DieMatchedProfile(benchmark::State& state) {
  const TStudyDesign d = ScrewBeforeADie();
  std::int64_t marches = 0;
  for (auto _ : state) {
    TProfileResult r = RunProfile(d, {}, 101);
    marches += static_cast<std::int64_t>(r.Profile.Marches);
    benchmark::DoNotOptimize(r);
  }
  state.counters["marches"] = benchmark::Counter(static_cast<double>(marches), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DieMatchedProfile)->Unit(benchmark::kMillisecond);

// The same screw and die with a Carreau-Yasuda melt that has an
// infinite-shear viscosity. Argument 0: no temperature sensitivity, one
// reduced curve, every plate from its table; 1: b = 0.01, where etaInf does
// not shift with the rest of the curve and every plate takes the general path.
void BM_InfiniteShearProfile(benchmark::State& state) {
  TStudyDesign d = ScrewBeforeADie();
  melt::TMelt& m = d.Melt.Melt;
  m.Model = melt::TMeltModel::CarreauYasuda;
  m.ZeroShearViscosity = 30000;
  m.RelaxationTime = 0.2;
  m.YasudaA = 0.7;
  m.FlowIndex = 0.3;
  m.InfiniteShearViscosity = 10;
  m.TemperatureSensitivity = state.range(0) == 0 ? 0.0 : 0.01;
  for (auto _ : state) {
    TProfileResult r = RunProfile(d, {}, 101);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_InfiniteShearProfile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same screw fed with solids that melt from the start of its second
// zone (data of the order of a polyethylene, for the arithmetic): the bed
// marched to where it is gone, then the melt to the discharge, at a given
// output (one march), 101 rows.
void BM_MeltingProfile(benchmark::State& state) {
  const TStudyDesign d = ScrewFedWithPellets();
  for (auto _ : state) {
    TProfileResult r = RunProfile(d, {TProfileFlow::Output, 60}, 101);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_MeltingProfile)->Unit(benchmark::kMillisecond);

// The melting screw fed with pellets whose plug is conveyed (barrel and
// screw friction 0.3 and 0.25): the feed section's pressure, the delay zone,
// the bed and the melt, at a given output (one march), 101 rows. Goal: 5 ms.
void BM_PelletsProfile(benchmark::State& state) {
  TStudyDesign d = ScrewFedWithPellets();
  d.Profile.Melting.Feed = TFeedState::Pellets;
  d.Profile.Melting.Conveying.FrictionBarrel = 0.3;
  d.Profile.Melting.Conveying.FrictionScrew = 0.25;
  for (auto _ : state) {
    TProfileResult r = RunProfile(d, {TProfileFlow::Output, 60}, 101);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_PelletsProfile)->Unit(benchmark::kMillisecond);

// The screw before its die fed with melt at half the rate the die takes at
// flood feeding: starved, its filled length found where the march meets the
// die. Goal: 15 ms.
void BM_StarveFedProfile(benchmark::State& state) {
  const TStudyDesign d = ScrewBeforeADie();
  const double flood = RunProfile(d, {}, 2).Profile.Output;
  std::int64_t marches = 0;
  for (auto _ : state) {
    TProfileResult r = RunProfile(d, {TProfileFlow::FeedRate, flood / 2}, 101);
    marches += static_cast<std::int64_t>(r.Profile.Marches);
    benchmark::DoNotOptimize(r);
  }
  state.counters["marches"] = benchmark::Counter(static_cast<double>(marches), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StarveFedProfile)->Unit(benchmark::kMillisecond);

// 16 screw speeds, each row a die-matched profile; the argument is the thread count.
void BM_ProfileSweep(benchmark::State& state) {
  const TStudyDesign d = ScrewBeforeADie();
  const std::vector<TRange> ranges = {ParseRange("screw-speed=20:100:16")};
  TSweepOptions options;
  options.Threads = static_cast<int>(state.range(0));
  options.ProfileFigures = true;
  for (auto _ : state) {
    double sum = 0;
    RunSweep(
        d, ranges, [&](const TSweepRow& row) { sum += row.Profile ? row.Profile->Of(TProfileFigure::Output) : 0; },
        options);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_ProfileSweep)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace morvane::study
