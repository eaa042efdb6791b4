// The energy over the whole screw, for a table of designs, melts and feeds:
// the heat put in (dissipation and barrel heat) is what the stream takes up,
// the shaft power is the dissipation plus the pressure work, and the shaft
// power's parts sum to it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "model/Inputs.h"
#include "screw/ChannelMelt.h"
#include "screw/March.h"
#include "screw/Melting.h"

namespace morvane::screw {
namespace {

TMeltingOptions Pellets(double solidDensity, double meltDensity) {
  TMeltingOptions m;
  m.Data.SolidDensity = solidDensity;
  m.Data.MeltDensity = meltDensity;
  m.Data.SolidHeatCapacity = 2.3;
  m.Data.MeltConductivity = 0.25;
  m.Data.MeltingPoint = 110;
  m.Data.HeatOfFusion = 130;
  m.Data.SolidTemperature = 25;
  return m;
}

// The same with the feed section's plug conveyed by its friction.
TMeltingOptions Conveyed(double solidDensity, double meltDensity) {
  TMeltingOptions m = Pellets(solidDensity, meltDensity);
  m.Conveying = TMeltingOptions::TConveying{{0.5, 0.25}, 0.03};
  return m;
}

TScrewDesign SmallScrew() {
  TScrewDesign d = ScrewDesignOf(InitialInputValues());
  d.BarrelDiameter = 6;
  d.ScrewPitch = 6;
  d.FlightWidth = 0.6;
  return d;
}

TEST(EnergyBalance, HeatInIsWhatTheStreamTakesUpAndTheShaftIsDissipationPlusPressureWork) {
  const TNewtonianChannelMelt newtonian(2000, 200, 0.01);
  const TPowerLawChannelMelt powerLaw(20000, 0.45, 200, 0.01);
  const TScrewDesign report = ScrewDesignOf(InitialInputValues());
  const TScrewDesign small = SmallScrew();
  const std::vector<TZone> threeZones = {{6, 0.8, 0.8, 200.0}, {6, 0.8, 0.3, 200.0}, {8, 0.3, 0.3, 210.0}};
  const std::vector<TZone> shortScrew = {{2, 0.6, 0.6, 130.0}, {4, 0.6, 0.6, 130.0}};
  // A taper faster than the bed melts under a barrel just above the melting point.
  const std::vector<TZone> squeeze = {{2, 0.8, 0.8, 112.0}, {4, 0.8, 0.3, 112.0}, {14, 0.3, 0.3, 200.0}};
  const struct {
    const char* Name;
    TScrewDesign Design;
    std::vector<TZone> Zones;
    const TChannelMelt& Melt;
    std::optional<TMeltingOptions> Melting;
    TFactorSet Factors;
    double Clearance;     // cm
    double HeatTransfer;  // W/(m2 K)
    double Output;        // kg/hr
  } cases[] = {
      {"melt-fed, Newtonian, report factors, clearance, heated", report, threeZones, newtonian, std::nullopt,
       TFactorSet::Report, 0.02, 500, 60},
      {"melt-fed, power law, adiabatic", small, threeZones, powerLaw, std::nullopt, TFactorSet::None, 0, 0, 25},
      {"pellets, power law, small screw, heated", small, threeZones, powerLaw, Pellets(0.5, 1.0), TFactorSet::Report, 0,
       500, 25},
      {"pellets, Newtonian, clearance, exact factors", report, threeZones, newtonian, Pellets(0.55, 0.78),
       TFactorSet::Exact, 0.02, 300, 60},
      {"pellets, power law, adiabatic, no factors", report, threeZones, powerLaw, Pellets(0.55, 1.0), TFactorSet::None,
       0, 0, 40},
      {"pellets reaching the discharge", report, shortScrew, newtonian, Pellets(0.55, 0.78), TFactorSet::Report, 0, 200,
       60},
      {"pellets conveyed by the feed's friction, small screw", small, threeZones, powerLaw, Conveyed(0.5, 1.0),
       TFactorSet::Report, 0, 500, 65},
      {"pellets, a bed squeezed wider than the channel", report, squeeze, newtonian, Pellets(0.55, 1.0),
       TFactorSet::None, 0, 300, 90},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Name);
    TMarchOptions o;
    o.Factors = k.Factors;
    o.FlightClearance = k.Clearance;
    o.HeatTransfer = k.HeatTransfer;
    o.Melting = k.Melting;
    o.InletTemperature = k.Melting ? k.Melting->Data.SolidTemperature : 200;
    const TScrewProfile p = MarchScrew(k.Design, k.Zones, k.Melt, o, TGivenOutput{k.Output});
    const double massFlow = p.MassFlow;  // g/s
    const double cm = o.HeatCapacity;    // J/(g K)
    double taken = 0;                    // W
    if (!k.Melting) {
      taken = massFlow * cm * (p.DischargeTemperature - o.InletTemperature);
    } else {
      const TMeltingData& d = k.Melting->Data;
      const double lambda = d.SolidHeatCapacity * (d.MeltingPoint - d.SolidTemperature) + d.HeatOfFusion;
      ASSERT_TRUE(p.Melting);
      // The melt made: all of it, or what the bed has lost by the discharge.
      double melted = massFlow;
      if (!p.Melting->CompleteAt) {
        const double start = k.Zones[1].StartDepth;
        const double end = k.Zones.back().EndDepth;
        melted = massFlow * (1 - end / start * p.Melting->SolidFractionAtDischarge);
        EXPECT_GT(p.Melting->SolidFractionAtDischarge, 0);
      }
      EXPECT_EQ(p.Melting->CompleteAt.has_value(), k.Zones.size() > 2) << "the short screw leaves solids";
      if (k.Zones.front().BarrelTemperature == 112.0) {
        EXPECT_GT(p.Melting->SolidFractionMax, 1) << "it squeezes";
      }
      taken = melted * (lambda + cm * (p.DischargeTemperature - d.MeltingPoint));
    }
    EXPECT_NEAR(p.Dissipation + p.BarrelHeat, taken, 1e-6 * std::abs(taken));
    EXPECT_GT(p.ShaftPower, 0);
    EXPECT_NEAR(p.ShaftPower, p.Dissipation + p.PressureWork, 1e-9 * p.ShaftPower);
    const TPowerSplit& s = p.Power;
    EXPECT_NEAR(s.FeedFriction + s.Melting + s.Channel + s.Clearance, p.ShaftPower, 1e-9 * p.ShaftPower);
    const bool conveyed = k.Melting && k.Melting->Conveying;
    EXPECT_EQ(s.FeedFriction > 0, conveyed) << "the feed is modelled only with its friction";
    if (conveyed) {
      ASSERT_TRUE(p.Feed);
      EXPECT_EQ(s.FeedFriction, p.Feed->ShaftPower);
    }
    EXPECT_EQ(s.Melting > 0, k.Melting.has_value());
    EXPECT_EQ(s.Clearance > 0, k.Clearance > 0);
    EXPECT_EQ(s.Channel > 0, !k.Melting || p.Melting->CompleteAt.has_value());
  }
}

// With the bulk solid as dense as the melt, no factors and no clearance, the
// volumetric flow is the same at every cross-section, bed and pool together,
// and the pressure work is that flow times the pressure's rise over the
// whole screw, through the melting zone and after it.
TEST(EnergyBalance, ThePressureWorkIsTheFlowTimesThePressureRise) {
  const TPowerLawChannelMelt melt(20000, 0.45, 200, 0.01);
  const std::vector<TZone> zones = {{6, 0.8, 0.8, 200.0}, {6, 0.8, 0.3, 200.0}, {8, 0.3, 0.3, 210.0}};
  for (const bool pellets : {false, true}) {
    SCOPED_TRACE(pellets ? "pellets" : "melt");
    TMarchOptions o;
    o.Factors = TFactorSet::None;
    o.HeatTransfer = 400;
    o.InletPressure = 5;
    if (pellets) o.Melting = Pellets(1.0, 1.0);
    o.InletTemperature = pellets ? 25 : 200;
    const TScrewDesign design = SmallScrew();
    const TScrewProfile p = MarchScrew(design, zones, melt, o, TGivenOutput{25});
    const double kgf = 100000.0 / 0.10197;  // dyn/cm2
    const double work = p.MassFlow / design.Density * (p.DischargePressure - o.InletPressure) * kgf / 1e7;
    EXPECT_NEAR(p.PressureWork, work, 1e-6 * std::abs(work));
  }
}

}  // namespace
}  // namespace morvane::screw
