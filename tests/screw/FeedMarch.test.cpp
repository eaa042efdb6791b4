// The feed section inside the march with melting: the plug's pressure over
// the feed rows, the delay zone before the bed, the bed starting under the
// plug's pressure, the feed's powers in the totals, and the refusals (a
// rate above the capacity, a barrel that never melts the solids, the
// pressure's stop).
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "screw/ChannelMelt.h"
#include "screw/March.h"
#include "screw/ScrewError.h"
#include "screw/SolidsConveying.h"
#include "tests/support/Screws.h"

namespace morvane::screw {
namespace {

using test::SixCentimetreScrew;

// Feed, compression and metering under a barrel at 220 degC.
std::vector<TZone> ThreeZones(double feedBarrel = 220) {
  return {{2, 0.8, 0.8, feedBarrel}, {6, 0.8, 0.4, 220}, {12, 0.4, 0.4, 220}};
}

TMeltingOptions Pellets(std::optional<double> startTurn = std::nullopt, bool conveyed = true) {
  TMeltingOptions m;
  m.Data.SolidDensity = 0.5;
  m.Data.MeltDensity = 0.78;
  m.Data.SolidHeatCapacity = 2.3;
  m.Data.MeltConductivity = 0.25;
  m.Data.MeltingPoint = 110;
  m.Data.HeatOfFusion = 130;
  m.Data.SolidTemperature = 25;
  m.StartTurn = startTurn;
  if (conveyed) m.Conveying = TMeltingOptions::TConveying{{0.5, 0.25}, 0.03};
  return m;
}

TMarchOptions Options(const TMeltingOptions& m) {
  TMarchOptions o;
  o.Factors = TFactorSet::None;
  o.FlightClearance = 0.02;
  o.Melting = m;
  o.InletTemperature = m.Data.SolidTemperature;
  return o;
}

TEST(FeedMarch, ThePlugCarriesItsPressureToTheBedAfterTheDelay) {
  const TScrewDesign design = SixCentimetreScrew();
  const TNewtonianChannelMelt melt(2000, 0, 0);
  const double output = 60;  // kg/hr
  const TScrewProfile p = MarchScrew(design, ThreeZones(), melt, Options(Pellets()), TGivenOutput{output});
  ASSERT_TRUE(p.Feed);
  ASSERT_TRUE(p.Melting);
  const TChannelGeometry g = TChannelGeometry::Of(6, 6, 0.6);
  const double vb = g.BarrelSpeedAtRpm(50);
  const double mdot = output / 3.6;
  // The delay starts at the second zone and lasts as its film takes.
  EXPECT_EQ(p.Feed->DelayStart, 12);
  const std::vector<TDelayStretch> delayPath{{{g.DownChannelLength(36), 0.8, 0.4}, 220},
                                             {{g.DownChannelLength(72), 0.4, 0.4}, 220}};
  const std::optional<TDelay> delay = DelayZone(Pellets().Data, melt, vb, g.HelixAngle, g.Width, mdot, 0.02, delayPath);
  ASSERT_TRUE(delay);
  EXPECT_NEAR(p.Feed->End, 12 + delay->Length * g.Sin, 1e-12);
  EXPECT_EQ(p.Melting->Start, p.Feed->End);
  // The feed zone's rows: P1 e^(Gamma z) at the constant depth.
  const TPlugSection s = PlugSectionAt(g, 0.8, {0.5, 0.25});
  const double theta = *ConveyingAngle(s, vb, 0.5, mdot);
  const double gamma = PlugPressureGradient(s, {0.5, 0.25}, theta);
  EXPECT_NEAR(p.Feed->ConveyingAngle, theta, 1e-15);
  std::size_t solids = 0;
  for (const TProfileRow& row : p.Rows) {
    SCOPED_TRACE(row.Position);
    if (row.Phase != TProfileRow::TPhase::Solids) {
      EXPECT_FALSE(row.SolidsPressure);
      continue;
    }
    ++solids;
    ASSERT_TRUE(row.SolidsPressure);
    EXPECT_EQ(row.Pressure, *row.SolidsPressure);
    if (row.Position <= 12) {
      EXPECT_NEAR(row.Pressure, 0.03 * std::exp(gamma * g.DownChannelLength(row.Position)), 1e-11 * row.Pressure);
    }
  }
  EXPECT_GE(solids, 2u);
  // The bed starts under the plug's pressure at the end of the feed section,
  // and the melt pool beside it builds on it.
  ASSERT_TRUE(p.Melting);
  for (const TProfileRow& row : p.Rows) {
    if (row.Phase == TProfileRow::TPhase::Melting) {
      if (row.Position == p.Melting->Start) {
        EXPECT_EQ(row.Pressure, p.Feed->EndPressure);
      } else {
        EXPECT_GT(row.Pressure, p.Feed->EndPressure);
      }
      break;
    }
  }
  EXPECT_GT(p.Feed->EndPressure, 0.03 * std::exp(gamma * g.DownChannelLength(12)));
  EXPECT_NEAR(p.Feed->Capacity,
              FeedCapacityAt(
                  PlugSectionAt(g, p.Feed->End > 12 ? 0.8 - 0.4 * (p.Feed->End - 12) / 36 : 0.8, {0.5, 0.25}), vb, 0.5)
                      .MassFlow *
                  3.6,
              1e-6);
}

TEST(FeedMarch, TheFeedsPowersAddToTheTotalsAndItsPressureToTheMelts) {
  // Melting from a given turn: the same bed and melt with and without the
  // plug, a Newtonian melt whose flow does not depend on the pressure's level.
  const TScrewDesign design = SixCentimetreScrew();
  const TNewtonianChannelMelt melt(2000, 0, 0);
  const TGivenOutput output{60};
  const TScrewProfile plain = MarchScrew(design, ThreeZones(), melt, Options(Pellets(3, false)), output);
  const TScrewProfile fed = MarchScrew(design, ThreeZones(), melt, Options(Pellets(3)), output);
  ASSERT_FALSE(plain.Feed);
  ASSERT_TRUE(fed.Feed);
  const TScrewProfile::TFeed& f = *fed.Feed;
  EXPECT_EQ(f.End, 18) << "a given turn is the start of melting, with no delay";
  EXPECT_EQ(f.DelayStart, 18);
  EXPECT_EQ(fed.Melting->Start, 18);
  EXPECT_GT(f.Friction(), 0);
  EXPECT_NEAR(f.ShaftPower, f.Friction() + f.PressureWork, 1e-12 * f.ShaftPower);
  EXPECT_NEAR(fed.ShaftPower, plain.ShaftPower + f.ShaftPower, 1e-9 * fed.ShaftPower);
  EXPECT_NEAR(fed.Dissipation, plain.Dissipation + f.Friction(), 1e-9 * fed.ShaftPower);
  EXPECT_NEAR(fed.BarrelHeat, plain.BarrelHeat - f.Friction(), 1e-9 * fed.ShaftPower);
  EXPECT_NEAR(fed.Dissipation + fed.BarrelHeat, plain.Dissipation + plain.BarrelHeat, 1e-9 * fed.ShaftPower)
      << "the isothermal plug's friction heat leaves through the barrel";
  EXPECT_NEAR(fed.PressureWork, plain.PressureWork + f.PressureWork, 1e-9 * fed.ShaftPower);
  EXPECT_NEAR(fed.DischargePressure - plain.DischargePressure, f.EndPressure, 1e-9 * f.EndPressure);
  EXPECT_NEAR(fed.DischargeTemperature, plain.DischargeTemperature, 1e-9);
  const double mdot = 60 / 3.6;
  EXPECT_NEAR(f.PressureWork, mdot / 0.5 * (f.EndPressure - f.StartPressure) * kDynPerKgf / 1e7,
              1e-12 * f.PressureWork);
}

TEST(FeedMarch, ARateAboveTheFeedsCapacityIsRefused) {
  const TScrewDesign design = SixCentimetreScrew();
  const TNewtonianChannelMelt melt(2000, 0, 0);
  const TChannelGeometry g = TChannelGeometry::Of(6, 6, 0.6);
  const double capacity = FeedCapacityAt(PlugSectionAt(g, 0.8, {0.5, 0.25}), g.BarrelSpeedAtRpm(50), 0.5).MassFlow;
  for (const std::optional<double> turn : {std::optional<double>(), std::optional<double>(2.0)}) {
    SCOPED_TRACE(turn ? "a given start" : "the delay");
    try {
      MarchScrew(design, ThreeZones(), melt, Options(Pellets(turn)), TGivenOutput{80});
      ADD_FAILURE() << "refused";
    } catch (const TScrewError& e) {
      EXPECT_EQ(e.Kind(), TScrewErrorKind::NoSolution);
      EXPECT_EQ(e.Field(), "feed capacity");
      ASSERT_TRUE(e.Value());
      if (turn) {
        EXPECT_NEAR(*e.Value(), capacity * 3.6, 1e-9);
      } else {
        // The delay ends in the taper: the least capacity is there.
        const double shallow = FeedCapacityAt(PlugSectionAt(g, 0.4, {0.5, 0.25}), g.BarrelSpeedAtRpm(50), 0.5).MassFlow;
        EXPECT_LT(*e.Value(), capacity * 3.6);
        EXPECT_GT(*e.Value(), shallow * 3.6);
      }
    }
  }
}

TEST(FeedMarch, RefusesSolidsThatNeverMeltAndAPressureBeyondItsStop) {
  const TScrewDesign design = SixCentimetreScrew();
  const TNewtonianChannelMelt melt(2000, 0, 0);
  {
    SCOPED_TRACE("no barrel after the feed zone is above the melting point");
    const std::vector<TZone> cold{{2, 0.8, 0.8, 220}, {6, 0.8, 0.4, 100}, {12, 0.4, 0.4, 110}};
    try {
      MarchScrew(design, cold, melt, Options(Pellets()), TGivenOutput{60});
      ADD_FAILURE() << "refused";
    } catch (const TScrewError& e) {
      EXPECT_EQ(e.Kind(), TScrewErrorKind::Input);
      EXPECT_EQ(e.Field(), "barrel temperature");
    }
  }
  {
    SCOPED_TRACE("a slow plug over a long feed zone");
    const std::vector<TZone> longFeed{{10, 0.8, 0.8, 220}, {6, 0.8, 0.4, 220}, {12, 0.4, 0.4, 220}};
    try {
      MarchScrew(design, longFeed, melt, Options(Pellets()), TGivenOutput{25});
      ADD_FAILURE() << "refused";
    } catch (const TScrewError& e) {
      EXPECT_EQ(e.Kind(), TScrewErrorKind::NoSolution);
      EXPECT_EQ(e.Field(), "feed pressure");
      ASSERT_TRUE(e.Position());
      EXPECT_LT(*e.Position(), 60);
    }
  }
}

}  // namespace
}  // namespace morvane::screw
