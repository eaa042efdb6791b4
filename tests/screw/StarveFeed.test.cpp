// A starve-fed screw against the closed forms of a Newtonian, isothermal,
// constant-depth channel without shape factors or clearance, before a die
// of conductance K: the filled length, the flood-fed rate (the operating
// point), the rates it cannot deliver; and the energy balance of a
// starve-fed march.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "model/Inputs.h"
#include "screw/March.h"
#include "screw/ScrewError.h"

namespace morvane::screw {
namespace {

constexpr double kPi = std::numbers::pi;

// The report's screw as the march forms its channel.
struct TChannel {
  double Sin = 0, Width = 0, Vz = 0, Vx = 0, Depth = 0, Length = 0, Down = 0, Mu = 0, Density = 0;
  explicit TChannel(const TInputValues& v) {
    const double D = v[TInput::BarrelDiameter];
    const double t = v[TInput::ScrewPitch];
    const double phi = std::atan(t / (kPi * D));
    Sin = std::sin(phi);
    Width = std::cos(phi) * (t - v[TInput::FlightWidth]);
    const double Vb = kPi * D * v[TInput::ScrewSpeed] / 60;
    Vz = Vb * std::cos(phi);
    Vx = Vb * Sin;
    Depth = v[TInput::ChannelDepth];
    Length = v[TInput::LengthRatio] * t;
    Down = Length / Sin;
    Mu = v[TInput::Viscosity];
    Density = v[TInput::Density];
  }
  double DragFlow() const { return Width * Vz * Depth / 2; }  // Q0, cm3/s
  // W H^3 / (12 mu): the pressure flow per unit gradient.
  double PressureConductance() const { return Width * Depth * Depth * Depth / (12 * Mu); }
  double KgPerHour(double flow) const { return 3.6 * Density * flow; }
};

TMarchOptions NewtonianOptions(double inletPressure = 0) {
  TMarchOptions o;
  o.Factors = TFactorSet::None;
  o.InletPressure = inletPressure;
  return o;
}

// A die of conductance K (cm3) for a melt of viscosity mu_d (P): dP = Q mu_d / K.
TDiesPressureDrop Die(double conductance, double viscosity) {
  return [=](double flow, double) { return flow * viscosity / conductance / kDynPerKgf; };
}

TEST(StarveFeed, TheFilledLengthBuildsWhatTheDieNeedsAndTheFloodRateIsTheOperatingPoint) {
  const TInputValues v = InitialInputValues();
  const TChannel c(v);
  const TNewtonianChannelMelt melt(c.Mu, 0, 0);
  const struct {
    double Conductance, DieViscosity, Share, InletPressure;
  } cases[] = {
      {3e-4, 2000, 0.5, 0}, {3e-4, 2000, 0.9, 0}, {2e-3, 500, 0.2, 0}, {5e-5, 4000, 0.7, 5}, {3e-4, 2000, 1, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.Conductance << " " << k.DieViscosity << " " << k.Share);
    const double q0 = c.DragFlow();
    const double flood =
        q0 / (1 + c.Width * std::pow(c.Depth, 3) * k.DieViscosity / (12 * c.Mu * k.Conductance * c.Down));
    const double q = k.Share * flood;
    const double rise = q * k.DieViscosity / k.Conductance;             // dyn/cm2
    const double filled = rise / ((q0 - q) / c.PressureConductance());  // Z_f = dP / G
    const double filledFrom = c.Length - filled * c.Sin;
    const TScrewProfile p = MarchScrew(ScrewDesignOf(v), DefaultZones(v), melt, NewtonianOptions(k.InletPressure),
                                       TGivenFeedRate{c.KgPerHour(q), Die(k.Conductance, k.DieViscosity)});
    ASSERT_TRUE(p.Fill);
    EXPECT_NEAR(p.Fill->FilledFrom, std::max(filledFrom, 0.0), 1e-7 * c.Length);
    EXPECT_NEAR(p.Fill->FillFactor, q / q0, 1e-12);
    EXPECT_NEAR(p.Output, c.KgPerHour(q), 1e-12 * p.Output);
    EXPECT_NEAR(p.DischargePressure, k.InletPressure + rise / kDynPerKgf, 1e-7 * (rise / kDynPerKgf));
    for (const TProfileRow& row : p.Rows) {
      SCOPED_TRACE(row.Position);
      EXPECT_GE(row.Pressure, k.InletPressure - 1e-9);
      if (row.Position < p.Fill->FilledFrom - 1e-9 * c.Length) {
        EXPECT_EQ(row.Pressure, k.InletPressure);  // partly filled: at the inlet pressure, no gradient
        EXPECT_EQ(row.PressureGradient, 0);
        EXPECT_NEAR(row.FillFactor, q / q0, 1e-12);
      } else if (row.Position > p.Fill->FilledFrom) {
        EXPECT_EQ(row.FillFactor, 1);
      }
    }
    // Just above the flood rate the screw cannot deliver: at most the flood rate.
    try {
      MarchScrew(ScrewDesignOf(v), DefaultZones(v), melt, NewtonianOptions(k.InletPressure),
                 TGivenFeedRate{c.KgPerHour(1.001 * flood), Die(k.Conductance, k.DieViscosity)});
      ADD_FAILURE() << "delivered";
    } catch (const TScrewError& e) {
      EXPECT_EQ(e.Field(), kLargestOutput);
      ASSERT_TRUE(e.Value());
      EXPECT_NEAR(*e.Value(), c.KgPerHour(flood), 1e-9 * c.KgPerHour(flood));
    }
  }
}

TEST(StarveFeed, ARateAboveTheFloodRateCannotBeDeliveredAndSaysTheMost) {
  const TInputValues v = InitialInputValues();
  const TChannel c(v);
  const TNewtonianChannelMelt melt(c.Mu, 0, 0);
  const double K = 3e-4;
  const double flood = c.DragFlow() / (1 + c.Width * std::pow(c.Depth, 3) / (12 * K * c.Down));
  try {
    MarchScrew(ScrewDesignOf(v), DefaultZones(v), melt, NewtonianOptions(),
               TGivenFeedRate{c.KgPerHour(1.01 * flood), Die(K, c.Mu)});
    ADD_FAILURE() << "delivered";
  } catch (const TScrewError& e) {
    EXPECT_EQ(e.Kind(), TScrewErrorKind::NoSolution);
    EXPECT_EQ(e.Field(), kLargestOutput);
    ASSERT_TRUE(e.Value());
    EXPECT_NEAR(*e.Value(), c.KgPerHour(flood), 1e-9 * c.KgPerHour(flood));
  }
}

// A channel deeper at the discharge than at the inlet drags in less than
// an open die would take: the screw runs feed-limited at the inlet's drag
// flow. One that closes and opens again, a rate above the closed stretch's
// drag flow and a die the last zone alone meets, cannot be partly filled
// over the closed stretch.
TEST(StarveFeed, TheInletsDragFlowCapsTheRateAndAClosingChannelHasNoSingleFilledLength) {
  const TInputValues v = InitialInputValues();
  const TChannel c(v);
  const TNewtonianChannelMelt melt(c.Mu, 0, 0);
  const double open = 1;  // cm3: almost no drop
  const std::vector<TZone> deepening = {{5, 0.2, 0.2, std::nullopt}, {5, 0.5, 0.5, std::nullopt}};
  const double inlet = c.Width * c.Vz * 0.2 / 2;
  const TScrewProfile p = MarchScrew(ScrewDesignOf(v), deepening, melt, NewtonianOptions(),
                                     TGivenFeedRate{c.KgPerHour(0.999 * inlet), Die(open, c.Mu)});
  ASSERT_TRUE(p.Fill);
  EXPECT_NEAR(p.Fill->FillFactor, 0.999, 1e-12);
  try {
    MarchScrew(ScrewDesignOf(v), deepening, melt, NewtonianOptions(),
               TGivenFeedRate{c.KgPerHour(1.001 * inlet), Die(open, c.Mu)});
    ADD_FAILURE() << "delivered";
  } catch (const TScrewError& e) {
    EXPECT_EQ(e.Field(), kLargestOutput);
    EXPECT_NE(std::string(e.what()).find("full at the inlet"), std::string::npos) << e.what();
    ASSERT_TRUE(e.Value());
    EXPECT_NEAR(*e.Value(), c.KgPerHour(inlet), 1e-12 * c.KgPerHour(inlet));
  }

  const std::vector<TZone> closing = {
      {5, 0.5, 0.5, std::nullopt}, {2, 0.2, 0.2, std::nullopt}, {5, 0.5, 0.5, std::nullopt}};
  const double shallow = c.Width * c.Vz * 0.2 / 2;
  // Flood fed, the deep zones' gradients rise where the shallow one's falls:
  // the screw takes more than the shallow zone drags.
  const double flood =
      MarchScrew(ScrewDesignOf(v), closing, melt, NewtonianOptions(), TGivenDies{Die(open, c.Mu)}).MassFlow / c.Density;
  ASSERT_GT(flood, shallow);
  const double rate = (shallow + flood) / 2;
  try {
    MarchScrew(ScrewDesignOf(v), closing, melt, NewtonianOptions(), TGivenFeedRate{c.KgPerHour(rate), Die(open, c.Mu)});
    ADD_FAILURE() << "delivered";
  } catch (const TScrewError& e) {
    EXPECT_EQ(e.Kind(), TScrewErrorKind::NoSolution);
    EXPECT_EQ(e.Field(), "fill factor");
    ASSERT_TRUE(e.Value());
    EXPECT_NEAR(*e.Value(), rate / shallow, 1e-9);
  }
}

// Partly filled, the channel's dissipation scales with the fill factor:
// mu W (Vz^2 + 4 Vx^2) / H over f Z_p + Z_f, and the filled length's
// pressure flow W H^3 G^2 / (12 mu) over Z_f; the melt's residence is the
// filled length's volume and the partly filled length at the drag's speed.
TEST(StarveFeed, TheDissipationAndResidenceOfThePartlyFilledChannelScaleWithItsFill) {
  const TInputValues v = InitialInputValues();
  const TChannel c(v);
  const TNewtonianChannelMelt melt(c.Mu, 0, 0);
  const double K = 3e-4;
  const double q0 = c.DragFlow();
  const double flood = q0 / (1 + c.Width * std::pow(c.Depth, 3) / (12 * K * c.Down));
  const double q = 0.4 * flood;
  // With a clearance delta the leakage c_L G runs back over the flights,
  // which dissipates c_L G^2, and the flight's drag E_f = mu Vb^2 e cos(phi)
  // / delta is in full wherever melt is, partly filled or not.
  for (const double delta : {0.0, 0.02}) {
    SCOPED_TRACE(delta);
    TMarchOptions o = NewtonianOptions();
    o.FlightClearance = delta;
    const TScrewProfile p =
        MarchScrew(ScrewDesignOf(v), DefaultZones(v), melt, o, TGivenFeedRate{c.KgPerHour(q), Die(K, c.Mu)});
    ASSERT_TRUE(p.Fill);
    const double D = v[TInput::BarrelDiameter];
    const double e = v[TInput::FlightWidth];
    const double Vb = c.Vz / std::sqrt(1 - c.Sin * c.Sin);
    const double tan = c.Sin / std::sqrt(1 - c.Sin * c.Sin);
    const double leakage = kPi * kPi * D * D * delta * delta * delta * tan / (12 * c.Mu * e * c.Sin);
    const double flight = delta > 0 ? c.Mu * Vb * Vb * e * std::sqrt(1 - c.Sin * c.Sin) / delta : 0;
    const double f = q / q0;
    const double G = (q0 - q) / (c.PressureConductance() + leakage);
    const double filled = q * c.Mu / K / G;  // the die's drop over G
    EXPECT_NEAR(p.Fill->FilledFrom, c.Length - filled * c.Sin, 1e-7 * c.Length);
    const double partly = p.Fill->FilledFrom / c.Sin;
    const double drag = c.Mu * c.Width * (c.Vz * c.Vz + 4 * c.Vx * c.Vx) / c.Depth;
    const double dissipation = drag * (f * partly + filled) + flight * (partly + filled) +
                               (c.PressureConductance() + leakage) * G * G * filled;  // erg/s
    EXPECT_NEAR(p.Dissipation, dissipation / kErgPerJoule, 1e-7 * p.Dissipation);
    EXPECT_NEAR(p.PressureWork, q * G * filled / kErgPerJoule, 1e-7 * p.PressureWork);
    // The melt fills the channel's volume over the filled length, and moves
    // at Vz / 2 where it is partly filled.
    EXPECT_NEAR(p.ResidenceTime, c.Width * c.Depth * filled / q + 2 * partly / c.Vz, 1e-7 * p.ResidenceTime);
  }
}

// The energy a starve-fed march takes up: dissipation and barrel heat
// warm the melt, the shaft power is the dissipation and the pressure work,
// and the pressure work is the flow times the pressure rise, over zones,
// shape factors, a clearance and a heated barrel.
TEST(StarveFeed, AStarveFedMarchKeepsTheEnergyBalance) {
  const TInputValues v = InitialInputValues();
  const TChannel c(v);
  const TNewtonianChannelMelt melt(c.Mu, 200, 0.01);
  const struct {
    const char* Name;
    std::vector<TZone> Zones;
    TFactorSet Factors;
    double Clearance, HeatTransfer, Share;
  } cases[] = {
      {"one zone, none", DefaultZones(v), TFactorSet::None, 0, 0, 0.5},
      {"three zones, report, clearance, heated",
       {{4, 0.5, 0.5, 230.0}, {3, 0.5, 0.28, 230.0}, {3, 0.28, 0.28, 210.0}},
       TFactorSet::Report,
       0.02,
       500,
       0.6},
      {"exact, heated", DefaultZones(v), TFactorSet::Exact, 0.01, 300, 0.3},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Name);
    TMarchOptions o;
    o.Factors = k.Factors;
    o.FlightClearance = k.Clearance;
    o.HeatTransfer = k.HeatTransfer;
    o.InletTemperature = 200;
    std::vector<TZone> zones = k.Zones;
    for (TZone& z : zones)
      if (!z.BarrelTemperature && k.HeatTransfer > 0) z.BarrelTemperature = 220;
    const TDiesPressureDrop die = Die(3e-4, c.Mu);
    const TScrewProfile flood = MarchScrew(ScrewDesignOf(v), zones, melt, o, TGivenDies{die});
    const TScrewProfile p = MarchScrew(ScrewDesignOf(v), zones, melt, o, TGivenFeedRate{k.Share * flood.Output, die});
    ASSERT_TRUE(p.Fill);
    EXPECT_GT(p.Fill->FilledFrom, 0);
    const double taken = p.MassFlow * o.HeatCapacity * (p.DischargeTemperature - o.InletTemperature);  // W
    EXPECT_NEAR(p.Dissipation + p.BarrelHeat, taken, 1e-6 * (std::abs(taken) + p.Dissipation));
    EXPECT_NEAR(p.ShaftPower, p.Dissipation + p.PressureWork, 1e-9 * p.ShaftPower);
    const double work = p.MassFlow / c.Density * (p.DischargePressure - o.InletPressure) * kDynPerKgf / kErgPerJoule;
    EXPECT_NEAR(p.PressureWork, work, 1e-6 * work);
  }
}

}  // namespace
}  // namespace morvane::screw
