// The gradient solve at a station: the Newtonian channel's closed form, the
// same root from a warm start as from a cold one, and marches that share no
// state, one after another or on two threads.
#include "screw/GradientSolver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "model/ChannelGeometry.h"
#include "model/Inputs.h"
#include "screw/March.h"

namespace morvane::screw {
namespace {

using march::TFactors;
using march::TGradientSolver;
using march::TGradientStart;

// The report's screw at 50 rpm.
const TChannelGeometry kChannel = TChannelGeometry::Of(9, 9, 0.9);
const double kBarrelSpeed = kChannel.BarrelSpeedAtRpm(50);
const double kDownSpeed = kChannel.DownSpeed(kBarrelSpeed);

struct TStation {
  double Depth;        // cm
  double Temperature;  // degC
  double FlowShare;    // of the drag flow W Vz H / 2
};

// A march's stations: down a taper, heating, the flow above and below the drag flow.
constexpr TStation kStations[] = {{0.9, 180, 0.7},  {0.85, 182, 0.7}, {0.7, 190, 0.7}, {0.5, 200, 0.7},
                                  {0.4, 205, 0.7},  {0.3, 210, 0.9},  {0.3, 215, 1.1}, {0.28, 230, 0.4},
                                  {0.28, 231, 0.0}, {0.6, 150, 1.4}};

double DragFlow(double depth) { return kChannel.Width * kDownSpeed * depth / 2; }

TEST(GradientSolver, FindsTheNewtonianChannelsGradient) {
  const TNewtonianChannelMelt melt(2000, 200, 0.01);
  const TGradientSolver solver(melt, kChannel.Width, kBarrelSpeed, kDownSpeed, {});
  TGradientStart start;
  for (const TStation& s : kStations) {
    SCOPED_TRACE(std::to_string(s.Depth) + " cm, " + std::to_string(s.Temperature) + " degC");
    const double H = s.Depth;
    const double flow = s.FlowShare * DragFlow(H);
    // Q = W (Vz H / 2 - H^3 G / (12 mu)) without factors or leakage.
    const double mu = melt.Viscosity(0, s.Temperature);
    const double expected = (DragFlow(H) - flow) * 12 * mu / (kChannel.Width * H * H * H);
    const double G = solver.Solve(start, H, s.Temperature, flow, TFactors{}, 0);
    EXPECT_NEAR(G, expected, 1e-9 * std::abs(expected) + 1e-12 * DragFlow(H) * 12 * mu / (kChannel.Width * H * H * H));
    EXPECT_EQ(start.Gradient, G);
  }
}

// Warm (carried from station to station) and cold (fresh at each) give the
// same root, to the solve's tolerance, with the report's factors and a leakage.
TEST(GradientSolver, AWarmStartFindsTheColdStartsRoot) {
  const TPowerLawChannelMelt powerLaw(20000, 0.45, 200, 0.012);
  const TNewtonianChannelMelt newtonian(2000, 200, 0.02);
  const TChannelMelt* melts[] = {&powerLaw, &newtonian};
  for (const TChannelMelt* melt : melts) {
    const TGradientSolver solver(*melt, kChannel.Width, kBarrelSpeed, kDownSpeed, {});
    const TFactors factors{.Drag = 0.92, .Pressure = 0.85};
    TGradientStart warm;
    for (const TStation& s : kStations) {
      SCOPED_TRACE(std::to_string(s.Depth) + " cm, " + std::to_string(s.Temperature) + " degC");
      const double flow = s.FlowShare * factors.Drag * DragFlow(s.Depth);
      const double leakage = 1e-3 * kChannel.Width * s.Depth * s.Depth * s.Depth / 2000;
      TGradientStart cold;
      const double fromCold = solver.Solve(cold, s.Depth, s.Temperature, flow, factors, leakage);
      const double fromWarm = solver.Solve(warm, s.Depth, s.Temperature, flow, factors, leakage);
      // The gradient that moves the flow by the drag flow's size: the scale of a gradient here.
      const double scale = DragFlow(s.Depth) * 12 * melt->Viscosity(kBarrelSpeed / s.Depth, s.Temperature) /
                           (kChannel.Width * s.Depth * s.Depth * s.Depth);
      EXPECT_NEAR(fromWarm, fromCold, 1e-10 * scale);
      // Both balance the flows: the channel's, less the leakage, is the station's.
      for (const double G : {fromCold, fromWarm}) {
        TGradientStart at;
        const TPlate plate = solver.Plate(at, s.Depth, G, s.Temperature);
        const double channel =
            factors.Drag * DragFlow(s.Depth) - factors.Pressure * (DragFlow(s.Depth) - kChannel.Width * plate.Flow);
        EXPECT_NEAR(channel - leakage * G, flow, 1e-12 * DragFlow(s.Depth));
      }
    }
  }
}

struct TRun {
  TScrewDesign Design;
  std::vector<TZone> Zones;
  TMarchOptions Options;
  TFlowCondition Condition;
};

void ExpectSameProfile(const TScrewProfile& a, const TScrewProfile& b) {
  EXPECT_EQ(a.Output, b.Output);
  EXPECT_EQ(a.DischargePressure, b.DischargePressure);
  EXPECT_EQ(a.DischargeTemperature, b.DischargeTemperature);
  EXPECT_EQ(a.ShaftPower, b.ShaftPower);
  EXPECT_EQ(a.Steps, b.Steps);
  EXPECT_EQ(a.Marches, b.Marches);
  ASSERT_EQ(a.Rows.size(), b.Rows.size());
  for (std::size_t i = 0; i < a.Rows.size(); ++i) {
    EXPECT_EQ(a.Rows[i].Pressure, b.Rows[i].Pressure) << "row " << i;
    EXPECT_EQ(a.Rows[i].Temperature, b.Rows[i].Temperature) << "row " << i;
    EXPECT_EQ(a.Rows[i].PressureGradient, b.Rows[i].PressureGradient) << "row " << i;
  }
}

// Two different screws and melts: a march's figures depend on nothing a
// march before it or beside it left behind.
TEST(GradientSolver, MarchesShareNoState) {
  const TPowerLawChannelMelt melt(20000, 0.45, 200, 0.012);
  TRun a{.Design = ScrewDesignOf(InitialInputValues()),
         .Zones = {TZone{5, 0.9, 0.9, 220}, TZone{5, 0.9, 0.3, 210}, TZone{10, 0.3, 0.3, 200}},
         .Options = {},
         .Condition = TGivenDischargePressure{120}};
  a.Options.InletTemperature = 190;
  a.Options.HeatTransfer = 300;
  a.Options.FlightClearance = 0.02;
  TRun b{.Design = ScrewDesignOf(InitialInputValues()),
         .Zones = {TZone{20, 0.5, 0.5, 240}},
         .Options = {},
         .Condition = TGivenOutput{30}};
  b.Design.ScrewSpeed = 90;
  b.Options.InletTemperature = 230;
  b.Options.Factors = TFactorSet::Exact;
  const auto march = [&](const TRun& r) { return MarchScrew(r.Design, r.Zones, melt, r.Options, r.Condition); };

  const TScrewProfile aFirst = march(a);
  const TScrewProfile bAfterA = march(b);
  const TScrewProfile aAfterB = march(a);
  const TScrewProfile bAgain = march(b);
  ExpectSameProfile(aFirst, aAfterB);
  ExpectSameProfile(bAfterA, bAgain);

  TScrewProfile aThread;
  TScrewProfile bThread;
  std::thread ta([&] { aThread = march(a); });
  std::thread tb([&] { bThread = march(b); });
  ta.join();
  tb.join();
  ExpectSameProfile(aFirst, aThread);
  ExpectSameProfile(bAfterA, bThread);
}

}  // namespace
}  // namespace morvane::screw
