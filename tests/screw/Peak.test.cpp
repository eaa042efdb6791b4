// The profile's peak temperature is the hottest point of the march: never
// below a row, and the maximum of the march's dense output, which a finer
// set of rows samples ever more closely. A table of profiles: one whose peak
// lies near the start of a long step, and screws drawn at random, whose melt
// is often hottest inside the screw (heated by its work, then cooled by a
// barrel below it). Fed with solids, the rows of the solids and of the melt
// pool count as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "model/Inputs.h"
#include "screw/ChannelMelt.h"
#include "screw/March.h"
#include "screw/Melting.h"
#include "screw/ScrewError.h"

namespace morvane::screw {
namespace {

struct TPeakCase {
  std::string Name;
  std::vector<TZone> Zones;
  double Consistency = 0;  // P s^(n-1)
  double FlowIndex = 1;
  double ReferenceTemperature = 0;    // degC
  double TemperatureSensitivity = 0;  // 1/K
  double InletTemperature = 0;        // degC
  double HeatTransfer = 0;            // W/(m2 K)
  double Output = 0;                  // kg/hr
};

// A number from `from` to `to` out of the generator's own 32 bits: the same
// cases on every standard library.
double Draw(std::mt19937& rng, double from, double to) {
  return from + (to - from) * static_cast<double>(rng()) / 4294967296.0;
}

std::vector<TPeakCase> Cases() {
  std::vector<TPeakCase> cases;
  // A taper from 0.0938 to 1.249 cm under a barrel at 252 degC: the melt is
  // hottest at 12.63 cm, where a step's midpoint lies below its start.
  cases.push_back({"deepening taper",
                   {{10.7567, 0.0938, 1.249, 252.1114}},
                   7412.9014,
                   1.1195,
                   196.6825,
                   0.0028,
                   180.3014,
                   368.4208,
                   200.0395});
  std::mt19937 rng(24);
  for (int i = 0; i < 40; ++i) {
    TPeakCase c;
    c.Name = "random " + std::to_string(i);
    const int zones = 1 + static_cast<int>(rng() % 3);
    double depth = Draw(rng, 0.1, 1.3);
    for (int z = 0; z < zones; ++z) {
      const double end = rng() % 2 == 0 ? depth : Draw(rng, 0.1, 1.3);
      c.Zones.push_back({Draw(rng, 2, 12), depth, end, Draw(rng, 120, 260)});
      depth = end;
    }
    c.Consistency = Draw(rng, 2000, 20000);
    c.FlowIndex = Draw(rng, 0.3, 1.2);
    c.ReferenceTemperature = Draw(rng, 180, 220);
    c.TemperatureSensitivity = Draw(rng, 0, 0.02);
    c.InletTemperature = Draw(rng, 170, 280);
    c.HeatTransfer = Draw(rng, 0, 800);
    c.Output = Draw(rng, 20, 200);
    cases.push_back(c);
  }
  return cases;
}

const TProfileRow& HottestRow(const TScrewProfile& p) {
  return *std::max_element(p.Rows.begin(), p.Rows.end(),
                           [](const TProfileRow& a, const TProfileRow& b) { return a.Temperature < b.Temperature; });
}

TEST(MarchPeak, IsTheHottestPointOfTheMarchAndNeverBelowARow) {
  const TScrewDesign design = ScrewDesignOf(InitialInputValues());
  int marched = 0;
  for (const TPeakCase& c : Cases()) {
    SCOPED_TRACE(c.Name);
    const TPowerLawChannelMelt melt(c.Consistency, c.FlowIndex, c.ReferenceTemperature, c.TemperatureSensitivity);
    TMarchOptions options;
    options.HeatTransfer = c.HeatTransfer;
    options.InletTemperature = c.InletTemperature;
    std::optional<TScrewProfile> coarse;
    try {
      coarse = MarchScrew(design, c.Zones, melt, options, TGivenOutput{c.Output});
    } catch (const TScrewError&) {
      continue;  // a screw the march refuses has no peak to check
    }
    ++marched;
    options.ProfilePoints = 20001;
    const TScrewProfile fine = MarchScrew(design, c.Zones, melt, options, TGivenOutput{c.Output});
    for (const TScrewProfile* p : {static_cast<const TScrewProfile*>(&*coarse), &fine}) {
      SCOPED_TRACE(std::to_string(p->Rows.size()) + " rows");
      const TProfileRow& hottest = HottestRow(*p);
      EXPECT_GE(p->PeakTemperature, hottest.Temperature) << "the row at " << hottest.Position << " cm";
      EXPECT_GE(p->PeakPosition, 0);
      EXPECT_LE(p->PeakPosition, p->Length);
    }
    // The rows do not steer the steps: both marches have the same dense
    // output, and its maximum is the peak of each, which the fine rows come
    // within a few microkelvin of.
    EXPECT_NEAR(coarse->PeakTemperature, fine.PeakTemperature, 1e-9 * fine.PeakTemperature);
    EXPECT_NEAR(fine.PeakTemperature, HottestRow(fine).Temperature, 1e-5);
  }
  EXPECT_GE(marched, 30);
}

TEST(MarchPeak, WithMeltingIsNeverBelowARowOfTheSolidsOrThePool) {
  const TScrewDesign design = ScrewDesignOf(InitialInputValues());
  const TPowerLawChannelMelt melt(20000, 0.45, 200, 0.01);
  struct TCase {
    const char* Name;
    double Barrel;            // degC
    double SolidTemperature;  // degC
  } const cases[] = {
      {"a barrel above the melting point", 200, 25},
      {"warm pellets under a barrel below the melting point: the pool is cooler than the feed", 80, 105},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::vector<TZone> zones = {{6, 0.8, 0.8, c.Barrel}, {6, 0.8, 0.3, c.Barrel}, {8, 0.3, 0.3, c.Barrel}};
    TMarchOptions options;
    options.HeatTransfer = 500;
    TMeltingOptions& m = options.Melting.emplace();
    m.Data = {.SolidDensity = 0.5,
              .MeltDensity = 1,
              .SolidHeatCapacity = 2.3,
              .MeltConductivity = 0.25,
              .MeltingPoint = 110,
              .HeatOfFusion = 130,
              .SolidTemperature = c.SolidTemperature};
    options.InletTemperature = c.SolidTemperature;
    const TScrewProfile p = MarchScrew(design, zones, melt, options, TGivenOutput{30});
    const TProfileRow& hottest = HottestRow(p);
    EXPECT_GE(p.PeakTemperature, hottest.Temperature) << "the row at " << hottest.Position << " cm";
  }
}

}  // namespace
}  // namespace morvane::screw
