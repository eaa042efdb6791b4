// A screw fed with pellets whose plug is modelled, starve fed and flood fed
// through dies: the loose pellets before the filled length, the plug that
// forms there at P1, the filled length that builds the dies' drop, the
// flood-fed rate and its cap at the feed's capacity, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "model/ChannelGeometry.h"
#include "screw/ChannelMelt.h"
#include "screw/March.h"
#include "screw/ScrewError.h"
#include "screw/SolidsConveying.h"
#include "tests/support/Screws.h"

namespace morvane::screw {
namespace {

using test::SixCentimetreScrew;

// Six turns of feed, eight of compression, ten of metering, under a barrel at 220 degC.
std::vector<TZone> ThreeZones() { return {{6, 0.8, 0.8, 220}, {8, 0.8, 0.4, 220}, {10, 0.4, 0.4, 220}}; }
// The same depth throughout: the melt's drag flow above the plug's capacity.
std::vector<TZone> DeepZones() { return {{6, 0.8, 0.8, 220}, {40, 0.8, 0.8, 220}}; }

TMarchOptions Options(bool conveyed = true) {
  TMeltingOptions m;
  m.Data.SolidDensity = 0.5;
  m.Data.MeltDensity = 0.78;
  m.Data.SolidHeatCapacity = 2.3;
  m.Data.MeltConductivity = 0.18;
  m.Data.MeltingPoint = 110;
  m.Data.HeatOfFusion = 130;
  m.Data.SolidTemperature = 25;
  if (conveyed) m.Conveying = TMeltingOptions::TConveying{{0.5, 0.25}, 0.03};
  TMarchOptions o;
  o.Factors = TFactorSet::None;
  o.FlightClearance = 0.02;
  o.HeatTransfer = 500;
  o.InletPressure = 0;
  o.InletTemperature = 25;
  o.ProfilePoints = 49;
  o.Melting = m;
  return o;
}

// A die whose drop (kgf/cm2) is `perFlow` times the volumetric flow (cm3/s).
TDiesPressureDrop Die(double perFlow) {
  return [=](double flow, double) { return perFlow * flow; };
}

const TNewtonianChannelMelt& Melt() {
  static const TNewtonianChannelMelt melt(2000, 200, 0.01);
  return melt;
}

TEST(PelletStarveFeed, TheFilledLengthBuildsTheDiesDropFromLoosePelletsAndAPlugFormingAtP1) {
  const TScrewDesign design = SixCentimetreScrew();
  const TChannelGeometry g = TChannelGeometry::Of(6, 6, 0.6);
  const double vb = g.BarrelSpeedAtRpm(50);
  const TFeedFriction friction{0.5, 0.25};
  for (const double perFlow : {1.0, 4.0}) {
    for (const double rate : {20.0, 33.0, 55.0}) {
      SCOPED_TRACE(std::to_string(perFlow) + " per cm3/s at " + std::to_string(rate) + " kg/hr");
      const TScrewProfile p = MarchScrew(design, ThreeZones(), Melt(), Options(), TGivenFeedRate{rate, Die(perFlow)});
      ASSERT_TRUE(p.Fill);
      ASSERT_TRUE(p.Feed);
      ASSERT_TRUE(p.Melting && p.Melting->CompleteAt);
      const double xf = p.Fill->FilledFrom;
      EXPECT_GT(xf, 0);
      EXPECT_LT(xf, p.Length);
      EXPECT_FALSE(p.Fill->FeedLimited);
      EXPECT_NEAR(p.Output, rate, 1e-9 * rate);
      // The filled length builds what the die needs.
      EXPECT_NEAR(p.DischargePressure, perFlow * p.MassFlow / design.Density, 1e-7 * p.DischargePressure);
      // The fill at the hopper is the rate over the plug's mdot0 there.
      const double mdot0 = FeedCapacityAt(PlugSectionAt(g, 0.8, friction), vb, 0.5).MassFlow;
      EXPECT_NEAR(p.Fill->FillFactor, p.MassFlow / mdot0, 1e-12);
      const std::optional<double> theta = ConveyingAngle(PlugSectionAt(g, 0.8, friction), vb, 0.5, p.MassFlow);
      ASSERT_TRUE(theta);
      const double gamma = PlugPressureGradient(PlugSectionAt(g, 0.8, friction), friction, *theta);
      bool plugRows = false;
      for (const TProfileRow& row : p.Rows) {
        SCOPED_TRACE(row.Position);
        if (row.Position < xf) {
          EXPECT_LE(row.FillFactor, 1);
          EXPECT_GT(row.FillFactor, 0);
          EXPECT_EQ(row.Pressure, 0) << "partly filled: the inlet pressure";
          EXPECT_EQ(row.PressureGradient, 0);
          if (row.Phase == TProfileRow::TPhase::Solids) {
            // Loose pellets: no stress, their share of the plug's channel.
            EXPECT_FALSE(row.SolidsPressure);
            EXPECT_NEAR(row.FillFactor, p.MassFlow / mdot0, 1e-12);
          }
        } else if (row.Position > xf) {
          EXPECT_EQ(row.FillFactor, 1);
          if (row.Phase == TProfileRow::TPhase::Solids && row.Position <= 36) {
            // The plug forms at x_f under P1 and rises as at a constant depth.
            plugRows = true;
            ASSERT_TRUE(row.SolidsPressure);
            EXPECT_NEAR(row.Pressure, 0.03 * std::exp(gamma * g.DownChannelLength(row.Position - xf)),
                        1e-10 * row.Pressure);
          }
        }
      }
      if (xf < p.Feed->End) {
        EXPECT_TRUE(plugRows);
        EXPECT_GT(p.Feed->ShaftPower, 0);
        EXPECT_GT(p.Feed->EndPressure, 0.03);
      } else {
        // Past the feed section the pellets lie loose all the way: no plug, no friction.
        EXPECT_FALSE(plugRows);
        EXPECT_EQ(p.Feed->ShaftPower, 0);
        EXPECT_EQ(p.Feed->Friction(), 0);
        EXPECT_EQ(p.Feed->EndPressure, 0);
      }
      EXPECT_GE(p.LowestPressure, 0);
    }
  }
}

// The heat put in over the whole screw, the partly filled stretch's loose
// pellets, pool and melt included, is what the stream takes up.
TEST(PelletStarveFeed, AStarveFedPelletMarchKeepsTheEnergyBalance) {
  const TScrewDesign design = SixCentimetreScrew();
  const TPowerLawChannelMelt powerLaw(20000, 0.4, 200, 0.01);
  const struct {
    const char* Name;
    const TChannelMelt& Melt;
    double Rate;  // kg/hr
  } cases[] = {
      {"Newtonian, filled in the metering zone", Melt(), 20},
      {"Newtonian, filled in the feed zone", Melt(), 55},
      {"Newtonian, filled in the melting zone", Melt(), 33},
      {"power law, filled in the metering zone", powerLaw, 25},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Name);
    const TMarchOptions o = Options();
    const TScrewProfile p = MarchScrew(design, ThreeZones(), k.Melt, o, TGivenFeedRate{k.Rate, Die(4)});
    ASSERT_TRUE(p.Fill);
    ASSERT_TRUE(p.Melting && p.Melting->CompleteAt);
    const TMeltingData& d = o.Melting->Data;
    const double taken = p.MassFlow * (d.SolidHeatCapacity * (d.MeltingPoint - d.SolidTemperature) + d.HeatOfFusion +
                                       o.HeatCapacity * (p.DischargeTemperature - d.MeltingPoint));
    EXPECT_NEAR(p.Dissipation + p.BarrelHeat, taken, 1e-6 * taken);
    EXPECT_NEAR(p.ShaftPower, p.Dissipation + p.PressureWork, 1e-9 * p.ShaftPower);
    const TPowerSplit& split = p.Power;
    EXPECT_NEAR(split.FeedFriction + split.Melting + split.Channel + split.Clearance, p.ShaftPower,
                1e-9 * p.ShaftPower);
    // Where it fills.
    const double xf = p.Fill->FilledFrom;
    if (k.Rate == 55) {
      EXPECT_LT(xf, p.Melting->Start);
    }
    if (k.Rate == 33) {
      EXPECT_GT(xf, p.Melting->Start);
      EXPECT_LT(xf, *p.Melting->CompleteAt);
    }
    if (k.Rate <= 25) {
      EXPECT_GT(xf, 84);
    }
  }
}

TEST(PelletStarveFeed, TheFloodFedRateThroughTheDiesIsTheMostAndAboveItTheScrewCannotDeliver) {
  const TScrewDesign design = SixCentimetreScrew();
  const TDiesPressureDrop die = Die(4);
  // Flood fed through the dies: the plug far below its capacity at the
  // melt's drag flow reaches its pressure stop, so the flow is found below
  // the capacity, where the screw meets the dies.
  const TScrewProfile flood = MarchScrew(design, ThreeZones(), Melt(), Options(), TGivenDies{die});
  EXPECT_FALSE(flood.Fill);
  ASSERT_TRUE(flood.Feed);
  EXPECT_LT(flood.Output, flood.Feed->Capacity);
  EXPECT_NEAR(flood.DischargePressure, 4 * flood.MassFlow / design.Density, 1e-7 * flood.DischargePressure);
  // Fed just below that rate the channel fills near the hopper.
  const TScrewProfile near =
      MarchScrew(design, ThreeZones(), Melt(), Options(), TGivenFeedRate{flood.Output * (1 - 1e-4), die});
  ASSERT_TRUE(near.Fill);
  EXPECT_LT(near.Fill->FilledFrom, 0.05 * near.Length);
  // Above it: cannot deliver, at most the flood-fed rate.
  try {
    MarchScrew(design, ThreeZones(), Melt(), Options(), TGivenFeedRate{flood.Output * 1.01, die});
    ADD_FAILURE() << "a rate above the flood-fed one was delivered";
  } catch (const TScrewError& e) {
    EXPECT_EQ(e.Field(), kLargestOutput);
    ASSERT_TRUE(e.Value());
    EXPECT_NEAR(*e.Value(), flood.Output, 1e-6 * flood.Output);
  }
}

TEST(PelletStarveFeed, DiesThatWouldTakeMoreThanTheFeedConveysRunTheScrewStarvedAtItsCapacity) {
  const TScrewDesign design = SixCentimetreScrew();
  // A channel whose melt drags more than the plug conveys, before a die
  // with almost no drop.
  const TDiesPressureDrop open = Die(1e-4);
  const TScrewProfile p = MarchScrew(design, DeepZones(), Melt(), Options(), TGivenDies{open});
  ASSERT_TRUE(p.Fill);
  EXPECT_TRUE(p.Fill->FeedLimited);
  ASSERT_TRUE(p.Feed);
  EXPECT_NEAR(p.Output, p.Feed->Capacity, 1e-6 * p.Output);
  EXPECT_GT(p.Fill->FilledFrom, 0);
  EXPECT_NEAR(p.DischargePressure, 1e-4 * p.MassFlow / design.Density, 1e-8);
  ASSERT_TRUE(p.Melting);
  EXPECT_TRUE(p.Melting->CompleteAt);
  // A feed rate above the capacity through the same die cannot be delivered, the most the capacity.
  try {
    MarchScrew(design, DeepZones(), Melt(), Options(), TGivenFeedRate{p.Output * 1.01, open});
    ADD_FAILURE() << "a rate above the feed's capacity was delivered";
  } catch (const TScrewError& e) {
    EXPECT_EQ(e.Field(), kLargestOutput);
    ASSERT_TRUE(e.Value());
    EXPECT_NEAR(*e.Value(), p.Output, 1e-6 * p.Output);
    EXPECT_NE(std::string(e.what()).find("feed section"), std::string::npos) << e.what();
  }
}

TEST(PelletStarveFeed, AnOutputFarBelowTheCapacityNeedsMorePressureThanAnyDie) {
  try {
    MarchScrew(SixCentimetreScrew(), ThreeZones(), Melt(), Options(), TGivenOutput{25});
    ADD_FAILURE() << "the plug's pressure stop was passed";
  } catch (const TScrewError& e) {
    EXPECT_EQ(e.Kind(), TScrewErrorKind::NoSolution);
    EXPECT_EQ(e.Field(), "feed pressure");
    EXPECT_NE(std::string(e.what()).find("more pressure than any die"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("starve fed"), std::string::npos) << e.what();
    EXPECT_TRUE(e.Position());
  }
}

TEST(PelletStarveFeed, PelletsWithoutTheirFrictionAreNotStarveFed) {
  try {
    MarchScrew(SixCentimetreScrew(), ThreeZones(), Melt(), Options(false), TGivenFeedRate{25, Die(1)});
    ADD_FAILURE() << "a feed rate of pellets without friction data was taken";
  } catch (const TScrewError& e) {
    EXPECT_EQ(e.Kind(), TScrewErrorKind::Input);
    EXPECT_EQ(e.Field(), "feed rate");
  }
}

}  // namespace
}  // namespace morvane::screw
