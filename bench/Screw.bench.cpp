// One march along a three-zone screw (feed, taper, metering; heated barrel):
// a Newtonian melt with a temperature-dependent viscosity, a power-law melt,
// whose every evaluation of the march solves the pressure gradient by
// bracketing around the power-law flat-plate solver, and a Cross-WLF melt,
// whose plate is the general flat-plate solution of its law.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <vector>

#include "melt/Viscosity.h"
#include "model/Inputs.h"
#include "screw/ChannelMelt.h"
#include "screw/March.h"

namespace morvane::screw {
namespace {

const std::vector<TZone> kThreeZones = {{4, 0.9, 0.9, 180.0}, {6, 0.9, 0.28, 220.0}, {10, 0.28, 0.28, 200.0}};

TMarchOptions HeatedBarrel() {
  TMarchOptions o;
  o.InletTemperature = 190;
  o.HeatTransfer = 300;
  return o;
}

void March(benchmark::State& state, const TChannelMelt& melt) {
  const TScrewDesign design = ScrewDesignOf(InitialInputValues());
  const TMarchOptions options = HeatedBarrel();
  for (auto _ : state) {
    TScrewProfile p = MarchScrew(design, kThreeZones, melt, options, TGivenOutput{60});
    benchmark::DoNotOptimize(p);
  }
}

void BM_MarchNewtonian(benchmark::State& state) { March(state, TNewtonianChannelMelt(2000, 200, 0.015)); }
BENCHMARK(BM_MarchNewtonian)->Unit(benchmark::kMillisecond);

void BM_MarchPowerLaw(benchmark::State& state) { March(state, TPowerLawChannelMelt(20000, 0.45, 200, 0.01)); }
BENCHMARK(BM_MarchPowerLaw)->Unit(benchmark::kMillisecond);

// Polystyrene, Styron 678E (the Cross-WLF set cited in melt/Viscosity.h):
// n = 0.252, tau* = 308000 dyn/cm2, D1 = 4.76e11 P, D2 = 100 degC,
// A1 = 25.7, A2 = 61.06 K.
void BM_MarchCrossWlf(benchmark::State& state) {
  March(state, TLawChannelMelt(std::make_shared<melt::TCrossWlfLaw>(0.252, 308000, 4.76e11, 100, 25.7, 61.06)));
}
BENCHMARK(BM_MarchCrossWlf)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morvane::screw
