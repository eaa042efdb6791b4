// Melting inside the march along the screw: where the bed is gone against
// Tadmor's closed form, the pressure the melt pool builds beside the bed and
// the melt marched on from there at the pool's temperature, solids that
// reach the discharge, a bed that a taper squeezes, and the march's refusals. A Newtonian melt without a
// temperature shift keeps Phi constant, so the closed forms hold.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "model/Inputs.h"
#include "model/StopToken.h"
#include "screw/March.h"
#include "screw/Melting.h"
#include "screw/ScrewError.h"

namespace morvane::screw {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kViscosity = 2000;  // P

// Values of the order of a polyethylene (for the arithmetic, not a grade).
TMeltingOptions Melting(std::optional<double> startTurn = std::nullopt) {
  TMeltingOptions m;
  m.Data.SolidDensity = 0.55;
  m.Data.MeltDensity = 0.78;
  m.Data.SolidHeatCapacity = 2.3;
  m.Data.MeltConductivity = 0.25;
  m.Data.MeltingPoint = 110;
  m.Data.HeatOfFusion = 130;
  m.Data.SolidTemperature = 25;
  m.StartTurn = startTurn;
  return m;
}

// The report's screw (9 cm, square pitch, 50 rpm) as the march sees it.
struct TChannel {
  TScrewDesign Design = ScrewDesignOf(InitialInputValues());
  double Phi = std::atan(Design.ScrewPitch / (kPi * Design.BarrelDiameter));
  double Width = std::cos(Phi) * (Design.ScrewPitch - Design.FlightWidth);
  double Vb = kPi * Design.BarrelDiameter * Design.ScrewSpeed / 60;

  // The melt pool's gradient beside a bed at constant depth H (Newtonian,
  // no factors): its flow per unit width stays rho_s V_sz H / rho_m.
  double PoolGradient(const TMeltingData& d, double depth, double massFlow) const {
    const double bedSpeed = massFlow / (d.SolidDensity * Width * depth);
    return 6 * kViscosity / (depth * depth) * (Vb * std::cos(Phi) - 2 * d.SolidDensity * bedSpeed / d.MeltDensity);
  }

  // psi = Phi_m / (rho_s V_sz sqrt(W)) for a bed that starts at depth H.
  double Psi(const TMeltingData& d, const TChannelMelt& melt, double barrel, double depth, double massFlow) const {
    const double bedSpeed = massFlow / (d.SolidDensity * Width * depth);
    const TFilm film = FilmAt(d, melt, {Vb, Phi, barrel}, bedSpeed, Width);
    return film.Phi / (d.SolidDensity * bedSpeed * std::sqrt(Width));
  }
};

TMarchOptions Options(const std::optional<TMeltingOptions>& melting) {
  TMarchOptions o;
  o.Factors = TFactorSet::None;
  o.Melting = melting;
  o.InletTemperature = o.Melting ? o.Melting->Data.SolidTemperature : 200;
  return o;
}

TEST(MeltingMarch, CompletesWhereTheClosedFormSaysAndMarchesTheMeltOnFromThere) {
  const TChannel c;
  const TNewtonianChannelMelt melt(kViscosity, 0, 0);
  const double H = 0.6;
  const double barrel = 200;
  const double massFlow = 15;  // g/s
  const TMeltingOptions m = Melting();
  const double psi = c.Psi(m.Data, melt, barrel, H, massFlow);
  const double zT = 2 * H / psi;  // down the channel from the start of melting
  const struct {
    const char* Name;
    std::vector<TZone> Zones;
    double Start;  // cm
  } cases[] = {
      {"one zone melts from its start", {{40, H, H, barrel}}, 0},
      {"two zones: from the second's start", {{4, H, H, barrel}, {36, H, H, barrel}}, 4 * c.Design.ScrewPitch},
  };
  const double kgf = 100000.0 / 0.10197;
  const double poolRise = c.PoolGradient(m.Data, H, massFlow) * zT / kgf;
  ASSERT_GT(poolRise, 0) << "the pool builds pressure";
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Name);
    const TScrewProfile p = MarchScrew(c.Design, k.Zones, melt, Options(m), TGivenOutput{massFlow * 3.6});
    ASSERT_TRUE(p.Melting);
    EXPECT_EQ(p.Melting->Start, k.Start);
    ASSERT_TRUE(p.Melting->CompleteAt);
    const double xT = k.Start + zT * std::sin(c.Phi);
    ASSERT_LT(xT, p.Length);
    EXPECT_NEAR(*p.Melting->CompleteAt, xT, 1e-9 * xT);
    EXPECT_EQ(p.Melting->SolidFractionAtDischarge, 0);
    EXPECT_GT(p.Melting->FilmMax, 0);
    // The bed over the rows, the solids before the start, the melt after;
    // the pool's pressure rises at its closed-form gradient and its
    // temperature with the heat it takes up.
    bool sawEnd = false;
    double poolBefore = -1;
    for (const TProfileRow& row : p.Rows) {
      SCOPED_TRACE(row.Position);
      if (!row.HasMelt) {
        // The feed zone's rows, its end at the start of melting included.
        EXPECT_LE(row.Position, k.Start);
        EXPECT_EQ(row.SolidFraction, 1);
        EXPECT_EQ(row.Temperature, m.Data.SolidTemperature);
      } else if (row.Position < xT * (1 - 1e-12)) {
        const double z = (row.Position - k.Start) / std::sin(c.Phi);
        EXPECT_NEAR(row.SolidFraction, std::pow(1 - psi * z / (2 * H), 2), 1e-9);
        EXPECT_NEAR(row.Pressure, poolRise * z / zT, 1e-8 * poolRise);
        EXPECT_GT(row.Temperature, m.Data.MeltingPoint + 2 * (barrel - m.Data.MeltingPoint) / 3)
            << "above the film's exit";
        EXPECT_GT(row.Temperature, poolBefore);
        poolBefore = row.Temperature;
        EXPECT_GT(row.MeltingRate, 0);
      } else {
        EXPECT_EQ(row.SolidFraction, 0);
        sawEnd = sawEnd || row.Position == *p.Melting->CompleteAt;
      }
    }
    EXPECT_TRUE(sawEnd) << "a row where melting is complete";
    // From there an isothermal Newtonian melt without factors: the pressure
    // rises by 12 mu (Q0 - Q) / (W H^3) per cm down the channel.
    const double Q = massFlow / c.Design.Density;
    const double Q0 = c.Width * c.Vb * std::cos(c.Phi) * H / 2;
    const double rise = 12 * kViscosity * (Q0 - Q) / (c.Width * H * H * H) * (p.Length - xT) / std::sin(c.Phi) / kgf;
    EXPECT_NEAR(p.DischargePressure, poolRise + rise, 1e-8 * (poolRise + rise));
    EXPECT_GT(p.DischargeTemperature, p.Melting->FilmTemperature) << "the melt heats by its dissipation";
  }
}

TEST(MeltingMarch, SolidsAtTheDischargeAreReportedWithTheirFraction) {
  const TChannel c;
  const TNewtonianChannelMelt melt(kViscosity, 0, 0);
  const double H = 0.6;
  const double massFlow = 15;
  const TMeltingOptions m = Melting(2.0);
  const std::vector<TZone> zones = {{8, H, H, 180.0}};
  const TScrewProfile p = MarchScrew(c.Design, zones, melt, Options(m), TGivenOutput{massFlow * 3.6});
  ASSERT_TRUE(p.Melting);
  ASSERT_FALSE(p.Melting->CompleteAt);
  const double psi = c.Psi(m.Data, melt, 180, H, massFlow);
  const double z = (p.Length - 2 * c.Design.ScrewPitch) / std::sin(c.Phi);
  ASSERT_LT(psi * z / (2 * H), 1) << "the case must not melt";
  const double left = std::pow(1 - psi * z / (2 * H), 2);
  EXPECT_NEAR(p.Melting->SolidFractionAtDischarge, left, 1e-9);
  // The discharge figures are the melt pool's: the pressure its gradient
  // built, its temperature; the powers melted what has melted and heated
  // that melt to the pool's temperature.
  const double kgf = 100000.0 / 0.10197;
  const double built = c.PoolGradient(m.Data, H, massFlow) * z / kgf;
  EXPECT_NEAR(p.DischargePressure, built, 1e-8 * built);
  EXPECT_EQ(p.DischargeTemperature, p.Melting->FilmTemperature);
  EXPECT_GT(p.DischargeTemperature, m.Data.MeltingPoint + 2 * (180 - m.Data.MeltingPoint) / 3);
  const double lambda =
      m.Data.SolidHeatCapacity * (m.Data.MeltingPoint - m.Data.SolidTemperature) + m.Data.HeatOfFusion;
  const double taken = massFlow * (1 - left) * (lambda + 2.0 * (p.DischargeTemperature - m.Data.MeltingPoint));
  EXPECT_NEAR(p.Dissipation + p.BarrelHeat, taken, 1e-8 * taken);
  EXPECT_GT(p.ShaftPower, p.Dissipation);
  EXPECT_NEAR(p.Rows.back().SolidFraction, p.Melting->SolidFractionAtDischarge, 1e-12);
  EXPECT_EQ(p.Rows.back().Position, p.Length);
}

TEST(MeltingMarch, ATaperFasterThanMeltingSqueezesTheBedAndSaysSo) {
  const TChannel c;
  // A barrel at the melting point and a thin melt melt slowly; the taper
  // takes the depth from 0.8 to 0.3 cm in 4 turns.
  const TNewtonianChannelMelt melt(0.01, 0, 0);
  const TMeltingOptions m = Melting();
  const std::vector<TZone> zones = {{2, 0.8, 0.8, 110.0}, {4, 0.8, 0.3, 110.0}, {4, 0.3, 0.3, 110.0}};
  const TScrewProfile p = MarchScrew(c.Design, zones, melt, Options(m), TGivenOutput{30});
  ASSERT_TRUE(p.Melting);
  EXPECT_GT(p.Melting->SolidFractionMax, 1);
  EXPECT_GT(p.Melting->SolidFractionMaxAt, 2 * c.Design.ScrewPitch);
  double widest = 0;
  for (const TProfileRow& row : p.Rows) widest = std::max(widest, row.SolidFraction);
  EXPECT_GT(widest, 1) << "the rows show the bed as it is, not cut to the channel";
}

TEST(MeltingMarch, RefusesWhatItCannotMelt) {
  const TChannel c;
  const TNewtonianChannelMelt melt(kViscosity, 0, 0);
  const std::vector<TZone> heated = {{4, 0.6, 0.6, 200.0}, {6, 0.6, 0.6, 200.0}};
  const std::vector<TZone> unheatedSecond = {{4, 0.6, 0.6, std::nullopt}, {6, 0.6, 0.6, std::nullopt}};
  TMeltingOptions badDensity = Melting();
  badDensity.Data.SolidDensity = -0.5;
  const struct {
    const char* Name;
    std::vector<TZone> Zones;
    TMeltingOptions Melting;
    const char* Quantity;
    std::optional<std::size_t> Zone;
  } cases[] = {
      {"a start beyond the discharge", heated, Melting(10.0), "melting start", std::nullopt},
      {"a start before the hopper", heated, Melting(-1.0), "melting start", std::nullopt},
      {"no barrel temperature where it melts", unheatedSecond, Melting(), "barrel temperature", 1},
      {"a bulk density below 0", heated, badDensity, "solid density", std::nullopt},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Name);
    try {
      MarchScrew(c.Design, k.Zones, melt, Options(k.Melting), TGivenOutput{30});
      ADD_FAILURE() << "no error";
    } catch (const TScrewError& e) {
      EXPECT_EQ(e.Kind(), TScrewErrorKind::Input);
      EXPECT_EQ(e.Field(), k.Quantity);
      EXPECT_EQ(e.Zone(), k.Zone);
    }
  }
}

TEST(MeltingMarch, ADischargePressureFindsTheFlowThroughTheMeltingZone) {
  // The flow that builds 150 kgf/cm2 through the melting zone and what is
  // left after it: the march at that flow gives the pressure back.
  const TChannel c;
  const TNewtonianChannelMelt melt(kViscosity, 0, 0);
  const std::vector<TZone> zones = {{4, 0.6, 0.6, 220.0}, {16, 0.6, 0.6, 220.0}};
  const TScrewProfile p = MarchScrew(c.Design, zones, melt, Options(Melting()), TGivenDischargePressure{150});
  ASSERT_TRUE(p.Melting && p.Melting->CompleteAt);
  EXPECT_NEAR(p.DischargePressure, 150, 1e-9 * 150);
  const TScrewProfile again = MarchScrew(c.Design, zones, melt, Options(Melting()), TGivenOutput{p.Output});
  EXPECT_NEAR(again.DischargePressure, 150, 1e-8 * 150);
}

// A Newtonian melt that asks to stop once it has been asked `after` times
// for a viscosity or a plate, and counts the questions that come later.
class TStoppingMelt final : public TChannelMelt {
 public:
  TStoppingMelt(std::atomic<bool>& flag, int after) : Flag_(flag), After_(after) {}
  double Viscosity(double shearRate, double temperature) const override {
    Count();
    return Melt_.Viscosity(shearRate, temperature);
  }
  TPlate Plate(double plateSpeed, double gap, double pressureGradient, double temperature) const override {
    Count();
    return Melt_.Plate(plateSpeed, gap, pressureGradient, temperature);
  }
  int Calls() const { return Calls_; }
  int Late() const { return Late_; }

 private:
  void Count() const {
    if (Flag_.load())
      ++Late_;
    else if (++Calls_ >= After_)
      Flag_.store(true);
  }

  TNewtonianChannelMelt Melt_{kViscosity, 200, 0.015};
  std::atomic<bool>& Flag_;
  int After_;
  mutable int Calls_ = 0;
  mutable int Late_ = 0;
};

// A stop asked for at the march's first question to the melt or at any
// point of it, in the solid bed or the melt, under each flow condition, ends
// it with TStopped within the step it came in: a few more questions to the
// melt at most (a bed's step asks for the film's viscosity many times),
// never the rest of a march.
TEST(MeltingMarch, AStopEndsTheMarchWithinAStep) {
  const TChannel c;
  const std::vector<TZone> zones = {{4, 0.6, 0.6, 220.0}, {16, 0.6, 0.6, 220.0}};
  const TDiesPressureDrop die = [](double flow, double) { return flow / 2; };
  const struct {
    const char* Name;
    TFlowCondition Condition;
  } conditions[] = {
      {"an output", TGivenOutput{30}},
      {"a discharge pressure", TGivenDischargePressure{50}},
      {"dies", TGivenDies{die}},
  };
  for (const bool melting : {false, true}) {
    for (const auto& k : conditions) {
      // The whole march's questions, to stop at points all through it.
      std::atomic<bool> never{false};
      TStoppingMelt counting(never, 1 << 30);
      const std::optional<TMeltingOptions> m = melting ? std::optional(Melting()) : std::nullopt;
      const TScrewProfile whole = MarchScrew(c.Design, zones, counting, Options(m), k.Condition);
      ASSERT_TRUE(!melting || whole.Melting);
      const int perMarch = counting.Calls() / static_cast<int>(whole.Marches);
      for (const double share : {0.0, 0.01, 0.3, 0.6, 0.99}) {
        SCOPED_TRACE(std::string(k.Name) + (melting ? ", melting, " : ", ") + std::to_string(share));
        std::atomic<bool> stop{false};
        const TStoppingMelt melt(stop, std::max(1, static_cast<int>(share * counting.Calls())));
        TMarchOptions options = Options(m);
        options.Stop = TStopToken(stop);
        EXPECT_THROW(MarchScrew(c.Design, zones, melt, options, k.Condition), TStopped);
        EXPECT_TRUE(stop.load());
        EXPECT_LT(melt.Late(), perMarch / 4);
      }
    }
  }
}

// Dies whose drop asks to stop: the flow's search tries no further march.
TEST(MeltingMarch, AStopAskedByTheDiesEndsTheFlowsSearch) {
  const TChannel c;
  const TNewtonianChannelMelt melt(kViscosity, 0, 0);
  const std::vector<TZone> zones = {{4, 0.6, 0.6, 220.0}, {16, 0.6, 0.6, 220.0}};
  for (const bool melting : {false, true}) {
    SCOPED_TRACE(melting ? "melting" : "fed with melt");
    std::atomic<bool> stop{false};
    int drops = 0;
    TMarchOptions options = Options(melting ? std::optional(Melting()) : std::nullopt);
    options.Stop = TStopToken(stop);
    const TDiesPressureDrop die = [&](double flow, double) {
      ++drops;
      stop.store(true);
      return flow / 2;
    };
    EXPECT_THROW(MarchScrew(c.Design, zones, melt, options, TGivenDies{die}), TStopped);
    EXPECT_EQ(drops, 1);
  }
}

// The solid bed alone polls its token at every step.
TEST(MeltingMarch, AStopEndsTheSolidBedsMarch) {
  const TChannel c;
  const TMeltingOptions m = Melting();
  const TBedStretch stretch{.Length = 400, .StartDepth = 0.6, .EndDepth = 0.6, .Section = {c.Vb, c.Phi, 220.0}};
  for (const int after : {1, 50, 500}) {
    SCOPED_TRACE(after);
    std::atomic<bool> stop{false};
    const TStoppingMelt melt(stop, after);
    EXPECT_THROW(MarchSolidBed(m.Data, melt, {&stretch, 1}, c.Width, 15, 101, TStopToken(stop)), TStopped);
    EXPECT_TRUE(stop.load());
  }
}

}  // namespace
}  // namespace morvane::screw
