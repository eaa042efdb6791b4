// The march along the screw against closed forms: the report's output, a
// tapered channel, the adiabatic channel with a temperature-dependent
// viscosity, the Newtonian operating point with a die, and the energy
// balance of every march.
#include "screw/March.h"

#include <gtest/gtest.h>

#include <boost/math/tools/roots.hpp>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "melt/Viscosity.h"
#include "model/Evaluation.h"
#include "model/Inputs.h"
#include "screw/ScrewError.h"

namespace morvane::screw {
namespace {

// Runs MarchScrew on small designs and compares the profile it returns with formulas worked out
// beside it. A case usually starts from the initial input values, turns them into a screw design,
// adds zones, a melt and options, and closes the problem with one flow condition: a given output,
// a given discharge pressure, or dies. TChannel recomputes the helix geometry on its own, so the
// expected values do not come from the march. Later cases check energy sums, row placement and the
// kind of error thrown. The tests share no mutable state and can run in any order.
constexpr double kPi = std::numbers::pi;

// Depth is in cm, speed in rpm and pressure in kgf/cm2. Everything else keeps its initial value,
// and the closed forms must read those values from the same set that the march gets.
TInputValues Inputs(double depth, double speed, double pressure) {
  TInputValues v = InitialInputValues();
  v[TInput::ChannelDepth] = depth;
  v[TInput::ScrewSpeed] = speed;
  v[TInput::PressureDifference] = pressure;
  return v;
}

// The channel's geometry as the march forms it.
struct TChannel {
  double Sin, Cos, Width, Vb, Vz, Vx;
  // The helix angle comes from unrolling one turn: the pitch rises over a circumference of pi D.
  // With pitch and diameter both 9 cm, tan(phi) = 1/pi and phi is about 17.7 degrees.
  explicit TChannel(const TInputValues& v) {
    const double D = v[TInput::BarrelDiameter];
    const double t = v[TInput::ScrewPitch];
    const double phi = std::atan(t / (kPi * D));
    Sin = std::sin(phi);
    Cos = std::cos(phi);
    // The width is measured square to the flights, so the axial gap between them is multiplied by
    // the cosine.
    Width = Cos * (t - v[TInput::FlightWidth]);
    // Dividing by 60 turns rpm into turns per second: 9 cm at 50 rpm gives 23.56 cm/s. Vz and Vx
    // then split this speed along and across the channel.
    Vb = kPi * D * v[TInput::ScrewSpeed] / 60;
    Vz = Vb * Cos;
    Vx = Vb * Sin;
  }
};

TEST(March, OneZoneOfTheReportGivesTheReportsOutput) {
  const TInputValues designs[] = {InitialInputValues(), Inputs(0.28, 50, 150), Inputs(0.6, 80, 40),
                                  Inputs(0.15, 20, 300)};
  for (const TInputValues& v : designs) {
    SCOPED_TRACE(std::to_string(v[TInput::ChannelDepth]) + " cm, " + std::to_string(v[TInput::ScrewSpeed]) + " rpm, " +
                 std::to_string(v[TInput::PressureDifference]) + " kgf/cm2");
    const TEvaluation report = EvaluateDesign(v);
    ASSERT_TRUE(report.Complete());
    // A sensitivity of 0 keeps the viscosity at its given value whatever the temperature, as the
    // comparison with a single report viscosity requires.
    const TNewtonianChannelMelt melt(v[TInput::Viscosity], 0, 0);
    // No zones: the report's screw.
    const TScrewProfile p =
        MarchScrew(ScrewDesignOf(v), {}, melt, {}, TGivenDischargePressure{v[TInput::PressureDifference]});
    EXPECT_NEAR(p.Output, report.Data.Output, 1e-9 * report.Data.Output);
    EXPECT_NEAR(p.DischargePressure, v[TInput::PressureDifference], 1e-9 * v[TInput::PressureDifference]);
    EXPECT_DOUBLE_EQ(p.Length, v[TInput::ScrewPitch] * v[TInput::LengthRatio]);
  }
}

TEST(March, TaperedZoneMeetsTheClosedForm) {
  struct TCase {
    double H1, H2, Turns, Pressure;  // cm, cm, turns, kgf/cm2
  };
  // A narrowing channel, a widening one, and one whose discharge lies 30 kgf/cm2 below its inlet,
  // so that pressure adds to the drag flow.
  const TCase cases[] = {{0.6, 0.3, 8, 120}, {0.3, 0.6, 5, 20}, {0.9, 0.25, 12, -30}};
  const TInputValues v = InitialInputValues();
  const TChannel c(v);
  const double mu = v[TInput::Viscosity];
  const TNewtonianChannelMelt melt(mu, 0, 0);
  TMarchOptions options;
  // The closed form below holds for a wide channel without correction factors, so they are
  // switched off.
  options.Factors = TFactorSet::None;
  for (const TCase& k : cases) {
    SCOPED_TRACE(std::to_string(k.H1) + " -> " + std::to_string(k.H2));
    const std::vector<TZone> zones = {{k.Turns, k.H1, k.H2, std::nullopt}};
    const TScrewProfile p = MarchScrew(ScrewDesignOf(v), zones, melt, options, TGivenDischargePressure{k.Pressure});
    // Axial length divided by sin(phi) is the length down the channel: 8 turns of 9 cm are 72 cm
    // along the screw but about 237 cm of channel.
    const double Z = k.Turns * v[TInput::ScrewPitch] / c.Sin;
    const double dP = k.Pressure * kDynPerKgf;
    const double s = k.H1 + k.H2;
    // Integrating dP/dz over a linear taper needs the means of 1/H^2 and 1/H^3, which are 1/(H1
    // H2) and (H1 + H2)/(2 H1^2 H2^2). Solved for Q, they leave an effective drag depth of 2 H1
    // H2/(H1 + H2): 0.4 cm for 0.6 to 0.3.
    const double drag = (c.Width * c.Vz / 2) * 2 * k.H1 * k.H2 / s;
    // The effective cube of the depth is 2 H1^2 H2^2/(H1 + H2), 0.072 cm3 for 0.6 to 0.3. With H1
    // = H2 it falls back to H^3.
    const double back = (c.Width / (12 * mu)) * (2 * k.H1 * k.H1 * k.H2 * k.H2 / s) * dP / Z;
    const double Q = p.MassFlow / v[TInput::Density];
    // The tolerance scales with the sizes of both terms, since back is negative when the discharge
    // pressure is below the inlet's.
    EXPECT_NEAR(Q, drag - back, 1e-8 * (drag + std::abs(back)));
  }
}

TEST(March, AdiabaticChannelWithExponentialViscosityMeetsTheClosedForm) {
  struct TCase {
    double Depth, Speed, Output, Sensitivity;  // cm, rpm, kg/hr, 1/K
  };
  // The last: a trickle, heated a thousand kelvin (a step too long leaves the melt's range at first).
  const TCase cases[] = {{0.28, 50, 60, 0.02}, {0.5, 100, 150, 0.01}, {0.2, 30, 20, 0.05}, {0.28, 50, 1e-6, 0.02}};
  for (const TCase& k : cases) {
    SCOPED_TRACE(std::to_string(k.Depth) + " cm, b = " + std::to_string(k.Sensitivity));
    const TInputValues v = Inputs(k.Depth, k.Speed, 0);
    const TChannel c(v);
    const double mu0 = v[TInput::Viscosity];
    const double T0 = 200;
    const double rho = v[TInput::Density];
    const double cp = 2.0;
    const double H = k.Depth;
    const TNewtonianChannelMelt melt(mu0, T0, k.Sensitivity);
    TMarchOptions options;
    options.Factors = TFactorSet::None;
    options.HeatCapacity = cp;
    // Starting at the reference temperature makes the inlet viscosity exactly mu0, which the
    // formulas for K and for the temperature assume.
    options.InletTemperature = T0;
    options.ProfilePoints = 11;
    const TScrewProfile p = MarchScrew(ScrewDesignOf(v), DefaultZones(v), melt, options, TGivenOutput{k.Output});

    // Dividing by 3.6 turns kg/hr into g/s, so 60 kg/hr is 16.67 g/s; the density then gives
    // cm3/s.
    const double Q = k.Output / 3.6 / rho;
    const double Q0 = c.Width * c.Vz * H / 2;
    // Times the viscosity, K1 is the heat dissipated per cm of channel. The cross-channel flow has
    // no net throughput, so its return flow adds three parts to the one of plain shear, hence the
    // 4. The last term comes from the pressure gradient down the channel.
    const double K1 = c.Width * (c.Vz * c.Vz + 4 * c.Vx * c.Vx) / H + 12 * (Q0 - Q) * (Q0 - Q) / (c.Width * H * H * H);
    // K is the temperature rise per cm at the inlet viscosity; 1e7 turns joules into ergs.
    const double K = mu0 * K1 / (rho * Q * cp * 1e7);
    const double b = k.Sensitivity;
    // The solution of dT/dz = K exp(-b (T - T0)) with T = T0 at z = 0. log1p keeps its accuracy
    // where b K z is small.
    const auto temperature = [&](double z) { return T0 + std::log1p(b * K * z) / b; };
    // The pressure gradient falls with the viscosity as 1/(1 + b K z), so its integral has the
    // same logarithm, starting from zero pressure at the inlet.
    const auto pressure = [&](double z) {
      return 12 * mu0 * (Q0 - Q) * std::log1p(b * K * z) / (c.Width * H * H * H * b * K) / kDynPerKgf;
    };
    const double Z = p.Length / c.Sin;
    EXPECT_NEAR(p.DischargeTemperature - T0, temperature(Z) - T0, 1e-8 * (temperature(Z) - T0));
    EXPECT_NEAR(p.DischargePressure, pressure(Z), 1e-8 * std::abs(pressure(Z)));
    ASSERT_EQ(p.Rows.size(), 11u);
    for (const TProfileRow& row : p.Rows) {
      SCOPED_TRACE(row.Position);
      const double z = row.Position / c.Sin;
      // The rise at the discharge sets the tolerance for the whole profile; the row's own rise is
      // 0 at the inlet and would leave no tolerance there.
      EXPECT_NEAR(row.Temperature - T0, temperature(z) - T0, 1e-8 * (temperature(Z) - T0));
      EXPECT_NEAR(row.Pressure, pressure(z), 1e-8 * std::abs(pressure(Z)));
      EXPECT_DOUBLE_EQ(row.Viscosity, mu0 * std::exp(-b * (row.Temperature - T0)));
    }
    // Heat only ever rises along an adiabatic channel: its peak is the discharge.
    EXPECT_EQ(p.PeakTemperature, p.DischargeTemperature);
  }
}

TEST(March, DiesAtTheDischargeGiveTheNewtonianOperatingPoint) {
  const double conductances[] = {3.14159e-4, 2e-3, 5e-5};  // cm3: capillaries and a wider die
  const TInputValues v = InitialInputValues();
  const TEvaluation report = EvaluateDesign(v);
  const TCalcData& d = report.Data;
  // The screw's line is Q = A - B P: A is the drag flow at zero pressure and B the flow lost per
  // kgf/cm2.
  const double A = d.Qdr;                         // cm3/s
  const double B = d.Qpr / d.PressureDifference;  // cm3/s per kgf/cm2
  const TNewtonianChannelMelt melt(v[TInput::Viscosity], 0, 0);
  for (const double K : conductances) {
    SCOPED_TRACE(K);
    // The die's drop is proportional to the flow and ignores the second argument, which keeps the
    // operating point a crossing of two straight lines.
    const TDiesPressureDrop die = [&](double flow, double) { return flow * d.ViscosityKgf / K; };
    const TScrewProfile p = MarchScrew(ScrewDesignOf(v), DefaultZones(v), melt, {}, TGivenDies{die});
    // Setting A - B P equal to the die's K P / viscosity and solving for P gives this expression.
    const double pressure = A / (B + K / d.ViscosityKgf);
    const double flow = K * pressure / d.ViscosityKgf;
    EXPECT_NEAR(p.DischargePressure, pressure, 1e-9 * pressure);
    EXPECT_NEAR(p.MassFlow / v[TInput::Density], flow, 1e-9 * flow);
  }
}

// One march of the energy test. The clearance, the heat transfer and the factor set decide which
// of the checks further down apply.
struct TEnergyCase {
  const char* Name;
  std::vector<TZone> Zones;
  TFactorSet Factors;
  double Clearance;     // cm
  double HeatTransfer;  // W/(m2 K)
  bool PowerLaw;
  double Output;  // kg/hr
};

// Every factor set, with and without the clearance's leakage: the
// dissipation and the barrel's heat warm the melt, and the shaft power is
// the dissipation plus the pressure work, which is the flow times the
// pressure rise.
TEST(March, EveryMarchBalancesItsEnergy) {
  const std::vector<TZone> threeZones = {{4, 0.9, 0.9, 180.0}, {6, 0.9, 0.28, 220.0}, {10, 0.28, 0.28, 200.0}};
  const std::vector<TZone> twoZones = {{10, 0.8, 0.8, std::nullopt}, {10, 0.3, 0.3, std::nullopt}};
  const TEnergyCase cases[] = {
      {"report's screw, adiabatic", {ReportZone(10, 0.28)}, TFactorSet::None, 0, 0, false, 60},
      {"three zones, heated barrel", threeZones, TFactorSet::None, 0, 500, false, 70},
      {"three zones, power law, heated", threeZones, TFactorSet::None, 0, 300, true, 50},
      {"report factors, clearance", threeZones, TFactorSet::Report, 0.02, 200, false, 60},
      {"exact factors, power law, clearance", threeZones, TFactorSet::Exact, 0.01, 0, true, 40},
      {"report factors, two depths", twoZones, TFactorSet::Report, 0, 0, false, 90},
      {"exact factors, two depths", twoZones, TFactorSet::Exact, 0, 0, false, 90},
      {"no factors, clearance", twoZones, TFactorSet::None, 0.02, 0, false, 90},
      {"report factors, power law, tapers", threeZones, TFactorSet::Report, 0, 300, true, 50},
      {"report factors, power law, clearance", twoZones, TFactorSet::Report, 0.02, 0, true, 70},
  };
  const TInputValues v = InitialInputValues();
  const double rho = v[TInput::Density];
  const TNewtonianChannelMelt newtonian(v[TInput::Viscosity], 200, 0.015);
  const TPowerLawChannelMelt powerLaw(20000, 0.45, 200, 0.01);
  for (const TEnergyCase& k : cases) {
    SCOPED_TRACE(k.Name);
    TMarchOptions options;
    options.Factors = k.Factors;
    options.FlightClearance = k.Clearance;
    options.HeatTransfer = k.HeatTransfer;
    options.InletTemperature = 190;
    options.InletPressure = 5;
    const TChannelMelt& melt = k.PowerLaw ? static_cast<const TChannelMelt&>(powerLaw) : newtonian;
    const TScrewProfile p = MarchScrew(ScrewDesignOf(v), k.Zones, melt, options, TGivenOutput{k.Output});
    const double heating = p.MassFlow * options.HeatCapacity * (p.DischargeTemperature - 190);  // W
    EXPECT_NEAR(p.Dissipation + p.BarrelHeat, heating, 1e-8 * std::abs(heating));
    EXPECT_GT(p.Dissipation, 0);
    const double pressureWork = p.MassFlow / rho * (p.DischargePressure - 5) * kDynPerKgf / kErgPerJoule;
    EXPECT_NEAR(p.PressureWork, pressureWork, 1e-8 * p.ShaftPower);
    EXPECT_NEAR(p.ShaftPower, p.Dissipation + p.PressureWork, 1e-12 * p.ShaftPower);
    EXPECT_NEAR(p.ShaftPower, heating - p.BarrelHeat + pressureWork, 1e-8 * p.ShaftPower);
    if (k.HeatTransfer == 0) {
      EXPECT_EQ(p.BarrelHeat, 0);
    }
    EXPECT_GE(p.PeakTemperature, std::max(190.0, p.DischargeTemperature));
    EXPECT_GT(p.ResidenceTime, 0);
  }
}

// A Newtonian melt in one zone of constant depth, isothermal: the factors
// split the powers as a rectangular channel does. The pressure flow adds
// f_d Q0 G to the barrel's power (its stress at the barrel, integrated, is
// G Q_d / V) and dissipates f_p W H^3 G^2 / (12 mu); the drag flow's power
// stays the flat plate's, and the two flows dissipate nothing together.
TEST(March, ShapeFactorsSplitThePowersAsARectangularChannel) {
  for (const double pressure : {100.0, 300.0, -50.0}) {
    for (const TFactorSet factors : {TFactorSet::Report, TFactorSet::None}) {
      SCOPED_TRACE(std::to_string(pressure) + " kgf/cm2, " + std::string(FactorSetName(factors)));
      const TInputValues v = Inputs(0.28, 50, pressure);
      const TEvaluation report = EvaluateDesign(v);
      ASSERT_TRUE(report.Complete());
      const TCalcData& d = report.Data;
      const double fd = factors == TFactorSet::None ? 1 : d.Fde * d.Fdc;
      const double fp = factors == TFactorSet::None ? 1 : d.Fpe * d.Fpc;
      const TChannel c(v);
      const double mu = v[TInput::Viscosity];
      const double H = v[TInput::ChannelDepth];
      TMarchOptions options;
      options.Factors = factors;
      const TScrewProfile p =
          MarchScrew(ScrewDesignOf(v), {}, TNewtonianChannelMelt(mu, 0, 0), options, TGivenDischargePressure{pressure});
      const double Z = p.Length / c.Sin;
      const double G = pressure * kDynPerKgf / Z;
      const double drag = c.Width * mu * c.Vz * c.Vz / H;
      const double cross = 4 * mu * c.Width * c.Vx * c.Vx / H;
      const double q0 = c.Width * c.Vz * H / 2;
      const double shaft = Z * (drag + fd * q0 * G + cross) / kErgPerJoule;
      const double dissipation = Z * (drag + fp * c.Width * H * H * H * G * G / (12 * mu) + cross) / kErgPerJoule;
      EXPECT_NEAR(p.ShaftPower, shaft, 1e-9 * shaft);
      EXPECT_NEAR(p.Dissipation, dissipation, 1e-9 * dissipation);
    }
  }
}

TEST(March, ViscosityLawsMarchAsTheBuiltInMelts) {
  struct TCase {
    const char* Name;
    std::shared_ptr<const melt::TViscosityLaw> Law;
    std::shared_ptr<const TChannelMelt> BuiltIn;
  };
  // Each pair describes one melt, but the argument orders differ: the laws take the temperature
  // sensitivity before the reference temperature, the built-in melts after it.
  const TCase cases[] = {
      {"Newtonian", std::make_shared<melt::TNewtonianLaw>(2000, 0.015, 200),
       std::make_shared<TNewtonianChannelMelt>(2000, 200, 0.015)},
      {"power law", std::make_shared<melt::TPowerLawLaw>(20000, 0.45, 0.01, 200),
       std::make_shared<TPowerLawChannelMelt>(20000, 0.45, 200, 0.01)},
  };
  const std::vector<TZone> zones = {{4, 0.9, 0.9, 180.0}, {6, 0.9, 0.28, 220.0}, {10, 0.28, 0.28, 200.0}};
  const TInputValues v = InitialInputValues();
  TMarchOptions options;
  options.InletTemperature = 190;
  options.HeatTransfer = 300;
  options.FlightClearance = 0.01;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TLawChannelMelt law(c.Law);
    const TScrewProfile a = MarchScrew(ScrewDesignOf(v), zones, law, options, TGivenOutput{60});
    const TScrewProfile b = MarchScrew(ScrewDesignOf(v), zones, *c.BuiltIn, options, TGivenOutput{60});
    EXPECT_NEAR(a.Output, b.Output, 1e-8 * b.Output);
    EXPECT_NEAR(a.DischargeTemperature, b.DischargeTemperature, 1e-8 * b.DischargeTemperature);
    EXPECT_NEAR(a.ShaftPower, b.ShaftPower, 1e-8 * b.ShaftPower);
  }
  // A missing law is refused when the adapter is built, before any march could use it.
  EXPECT_THROW(TLawChannelMelt(nullptr), TScrewError);
}

// The same law with its superposition hidden: every plate takes the general path.
class TUntabulatedLaw final : public melt::TViscosityLaw {
 public:
  explicit TUntabulatedLaw(std::shared_ptr<const melt::TViscosityLaw> law) : Law_(std::move(law)) {}
  double Viscosity(double shearRate, double temperature) const override {
    return Law_->Viscosity(shearRate, temperature);
  }

 private:
  std::shared_ptr<const melt::TViscosityLaw> Law_;
};

// A Carreau-Yasuda melt with an infinite-shear viscosity and no temperature
// sensitivity is one curve, tabulated: its march meets the general path's.
TEST(March, TabulatedMeltsMarchAsTheGeneralPath) {
  const auto law = std::make_shared<melt::TCarreauYasudaLaw>(30000, 0.2, 0.7, 0.3, 10, 0, 200);
  const std::vector<TZone> zones = {{4, 0.9, 0.9, 180.0}, {6, 0.9, 0.28, 220.0}, {10, 0.28, 0.28, 200.0}};
  const TInputValues v = InitialInputValues();
  TMarchOptions options;
  options.InletTemperature = 190;
  options.HeatTransfer = 300;
  options.FlightClearance = 0.01;
  const TLawChannelMelt tabulated(law);
  const TLawChannelMelt general(std::make_shared<TUntabulatedLaw>(law));
  for (const double output : {20.0, 60.0}) {
    SCOPED_TRACE(output);
    const TScrewProfile a = MarchScrew(ScrewDesignOf(v), zones, tabulated, options, TGivenOutput{output});
    const TScrewProfile b = MarchScrew(ScrewDesignOf(v), zones, general, options, TGivenOutput{output});
    EXPECT_NEAR(a.DischargePressure, b.DischargePressure, 1e-9 * std::abs(b.DischargePressure));
    EXPECT_NEAR(a.DischargeTemperature, b.DischargeTemperature, 1e-9 * b.DischargeTemperature);
    EXPECT_NEAR(a.ShaftPower, b.ShaftPower, 1e-9 * b.ShaftPower);
    EXPECT_NEAR(a.Dissipation, b.Dissipation, 1e-9 * b.Dissipation);
  }
}

TEST(March, ProfileRowsSpanTheScrewWithEveryZoneBoundary) {
  const std::vector<TZone> zones = {
      {4, 0.9, 0.9, std::nullopt}, {6, 0.9, 0.28, std::nullopt}, {10, 0.28, 0.28, std::nullopt}};
  const TInputValues v = InitialInputValues();
  const TNewtonianChannelMelt melt(v[TInput::Viscosity], 0, 0);
  TMarchOptions options;
  options.ProfilePoints = 5;  // every 45 cm; the boundaries lie at 36 and 90 cm
  const TScrewProfile p = MarchScrew(ScrewDesignOf(v), zones, melt, options, TGivenOutput{50});
  std::vector<double> positions;
  for (const TProfileRow& row : p.Rows) positions.push_back(row.Position);
  // The even points 0, 45, 90, 135 and 180 are merged with the boundaries 36 and 90. The shared 90
  // appears once, which leaves six rows, and the positions are compared exactly.
  EXPECT_EQ(positions, (std::vector<double>{0, 36, 45, 90, 135, 180}));
  ASSERT_EQ(p.Rows.size(), 6u);
  // A row on a boundary belongs to the zone that ends there, so 36 cm is still zone 0 and 45 cm is
  // zone 1.
  EXPECT_EQ(p.Rows[1].Zone, 0u);
  EXPECT_EQ(p.Rows[2].Zone, 1u);
  // 45 cm is 9 cm into a taper 54 cm long, which gives a depth of about 0.797 cm.
  EXPECT_DOUBLE_EQ(p.Rows[2].Depth, 0.9 + (0.28 - 0.9) * 9 / 54);
  EXPECT_EQ(p.Rows[5].Turn, 20);
  // The row's shear rate is barrel speed over local depth: 23.56/0.28, about 84 1/s.
  EXPECT_DOUBLE_EQ(p.Rows[5].ShearRate, kPi * 9 * 50 / 60 / 0.28);
  EXPECT_EQ(p.Rows.back().Pressure, p.DischargePressure);
}

// A melt so hot that the heat it takes up is lost in the rounding of its
// temperature breaks the march's energy balance: no answer, whatever the
// inlet's value. At an ordinary temperature the same screw balances.
TEST(March, AMeltTooHotToResolveItsRiseIsNoAnswer) {
  const TInputValues v = InitialInputValues();
  const TNewtonianChannelMelt melt(v[TInput::Viscosity], 0, 0);
  for (const double inlet : {1e300, 1e200, 1e20}) {
    SCOPED_TRACE(inlet);
    TMarchOptions options;
    options.InletTemperature = inlet;
    try {
      MarchScrew(ScrewDesignOf(v), {}, melt, options, TGivenOutput{60});
      ADD_FAILURE() << "the march answered";
    } catch (const TScrewError& e) {
      EXPECT_EQ(e.Kind(), TScrewErrorKind::NotFinite);
      EXPECT_EQ(e.Field(), "melt temperature");
      EXPECT_EQ(e.Value(), inlet);
    }
  }
  TMarchOptions options;
  options.InletTemperature = 1e6;
  const TScrewProfile p = MarchScrew(ScrewDesignOf(v), {}, melt, options, TGivenOutput{60});
  EXPECT_GT(p.DischargeTemperature, 1e6);
}

TEST(March, RefusesWhatItCannotMarch) {
  const TInputValues v = InitialInputValues();
  const TNewtonianChannelMelt melt(v[TInput::Viscosity], 0, 0);
  // Returns the kind of the error thrown, or nothing when the march succeeds, so an accepted input
  // fails the comparison. Other exception types pass through and fail the test.
  const auto kindOf = [&](const TMarchOptions& options, const TFlowCondition& condition) {
    try {
      MarchScrew(ScrewDesignOf(v), DefaultZones(v), melt, options, condition);
    } catch (const TScrewError& e) {
      return std::optional<TScrewErrorKind>(e.Kind());
    }
    return std::optional<TScrewErrorKind>();
  };
  TMarchOptions fewSteps;
  fewSteps.MaxSteps = 1;
  EXPECT_EQ(kindOf(fewSteps, TGivenOutput{50}), TScrewErrorKind::StepLimit);
  EXPECT_EQ(kindOf({}, TGivenOutput{0}), TScrewErrorKind::Input);
  EXPECT_EQ(kindOf({}, TGivenOutput{std::nan("")}), TScrewErrorKind::Input);
  EXPECT_EQ(kindOf({}, TGivenDischargePressure{INFINITY}), TScrewErrorKind::Input);
  // Beyond the closed-discharge pressure (about 1040 kgf/cm2) no output above 0 is left.
  EXPECT_EQ(kindOf({}, TGivenDischargePressure{5000}), TScrewErrorKind::NoSolution);
  // The inputs are valid here; the bad number first appears when the march calls the die, hence
  // NotFinite rather than Input.
  const TDiesPressureDrop broken = [](double, double) { return std::nan(""); };
  EXPECT_EQ(kindOf({}, TGivenDies{broken}), TScrewErrorKind::NotFinite);
  TMarchOptions cold;
  cold.FlightClearance = -1;
  EXPECT_EQ(kindOf(cold, TGivenOutput{50}), TScrewErrorKind::Input);
  // A zone too short to have a place of its own along the screw is named.
  const std::vector<TZone> sliver = {ReportZone(10, 0.28), {1e-20, 0.28, 0.28, std::nullopt}};
  try {
    MarchScrew(ScrewDesignOf(v), sliver, melt, {}, TGivenOutput{50});
    ADD_FAILURE() << "accepted";
  } catch (const TScrewError& e) {
    EXPECT_EQ(e.Kind(), TScrewErrorKind::Zone);
    // Zone indices count from 0, and the value reported is the number of turns as given, not a
    // length in cm.
    EXPECT_EQ(e.Zone(), 1u);
    EXPECT_EQ(e.Value(), 1e-20);
  }
}

// A melt that counts its plates: the work a march does, without a clock.
class TCountingMelt final : public TChannelMelt {
 public:
  explicit TCountingMelt(const TChannelMelt& melt) : Melt_(melt) {}
  double Viscosity(double shearRate, double temperature) const override {
    return Melt_.Viscosity(shearRate, temperature);
  }
  TPlate Plate(double plateSpeed, double gap, double pressureGradient, double temperature) const override {
    ++Plates;
    return Melt_.Plate(plateSpeed, gap, pressureGradient, temperature);
  }
  mutable std::size_t Plates = 0;

 private:
  const TChannelMelt& Melt_;
};

// Two zones under a barrel at 200 degC with a heat transfer of 5000
// W/(m2 K): at a trickle the barrel settles the melt's temperature within a
// hundredth of a cm, and the explicit stepper must keep to steps that short.
const std::vector<TZone> kHeatedZones = {{10, 0.28, 0.28, 200.0}, {10, 0.28, 0.28, 200.0}};

TMarchOptions HeatedOptions(std::size_t maxSteps) {
  TMarchOptions options;
  options.HeatTransfer = 5000;
  options.InletTemperature = 200;
  options.ProfilePoints = 3;
  options.MaxSteps = maxSteps;
  return options;
}

// At 0.1 kg/hr the screw needs some 12600 steps, far more than the 5000
// allowed: the march stops at once, saying why and where, instead of taking
// 5000 steps first.
TEST(March, AStiffMarchStallsAtOnceAndSaysWhy) {
  const TInputValues v = InitialInputValues();
  const TNewtonianChannelMelt newtonian(v[TInput::Viscosity], 200, 0.01);
  const TCountingMelt melt(newtonian);
  try {
    MarchScrew(ScrewDesignOf(v), kHeatedZones, melt, HeatedOptions(5000), TGivenOutput{0.1});
    ADD_FAILURE() << "accepted";
  } catch (const TScrewError& e) {
    EXPECT_EQ(e.Kind(), TScrewErrorKind::StepLimit);
    EXPECT_EQ(std::string(e.what()).rfind("The march stalls in a stiff melt: the barrel's heat settles", 0), 0u)
        << e.what();
    EXPECT_EQ(e.Field(), "step");
    ASSERT_TRUE(e.Value() && e.Position());
    EXPECT_LT(*e.Value(), 0.1);  // cm: far shorter than the 90 cm zones
    EXPECT_GE(*e.Position(), 0);
    EXPECT_LT(*e.Position(), 1);
  }
  // A few steps' plates, where 5000 steps take some 40000.
  EXPECT_LT(melt.Plates, 500u);
}

// The stops for a stalled march never stop one that ends within its budget,
// however little of the budget is left: with exactly the steps it takes, a
// march gives the same figures as with all the steps it may want, and one
// step fewer stops it.
TEST(March, AMarchThatTakesItsWholeBudgetStillEnds) {
  const TInputValues v = InitialInputValues();
  const TNewtonianChannelMelt isothermal(v[TInput::Viscosity], 200, 0);
  const TNewtonianChannelMelt thinning(v[TInput::Viscosity], 200, 0.01);
  const TPowerLawChannelMelt powerLaw(20000, 0.45, 200, 0.01);
  struct TCase {
    const char* Name;
    std::vector<TZone> Zones;
    const TChannelMelt* Melt;
    double HeatTransfer;  // W/(m2 K)
    double Output;        // kg/hr
  };
  const TCase cases[] = {
      {"stiff, isothermal melt", kHeatedZones, &isothermal, 5000, 0.3},
      {"stiff, isothermal melt, faster", kHeatedZones, &isothermal, 5000, 1},
      {"stiff, thinning melt", kHeatedZones, &thinning, 5000, 0.5},
      {"stiff, power law", kHeatedZones, &powerLaw, 5000, 1.5},
      {"a trickle heated a thousand kelvin", {ReportZone(10, 0.28)}, &thinning, 0, 1e-6},
      {"a taper to a thousandth", {{10, 0.8, 1e-3, std::nullopt}}, &isothermal, 0, 30},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TMarchOptions options = HeatedOptions(1000000);
    options.HeatTransfer = c.HeatTransfer;
    const TScrewProfile free = MarchScrew(ScrewDesignOf(v), c.Zones, *c.Melt, options, TGivenOutput{c.Output});
    ASSERT_GT(free.Steps, 100u);
    options.MaxSteps = free.Steps;
    const TScrewProfile tight = MarchScrew(ScrewDesignOf(v), c.Zones, *c.Melt, options, TGivenOutput{c.Output});
    EXPECT_EQ(tight.Steps, free.Steps);
    EXPECT_EQ(tight.DischargeTemperature, free.DischargeTemperature);
    EXPECT_EQ(tight.DischargePressure, free.DischargePressure);
    EXPECT_EQ(tight.ShaftPower, free.ShaftPower);
    options.MaxSteps = free.Steps - 1;
    try {
      MarchScrew(ScrewDesignOf(v), c.Zones, *c.Melt, options, TGivenOutput{c.Output});
      ADD_FAILURE() << "accepted";
    } catch (const TScrewError& e) {
      EXPECT_EQ(e.Kind(), TScrewErrorKind::StepLimit);
    }
  }
}

// A channel that closes to 1e-5 cm: the steps shrink with the depth until
// the budget is spent, and the message says where and why.
TEST(March, AClosingDepthIsNamedWhereTheMarchStalls) {
  const TInputValues v = InitialInputValues();
  const TNewtonianChannelMelt melt(v[TInput::Viscosity], 0, 0);
  const std::vector<TZone> closing = {{10, 0.8, 1e-5, std::nullopt}};
  try {
    MarchScrew(ScrewDesignOf(v), closing, melt, {}, TGivenOutput{30});
    ADD_FAILURE() << "accepted";
  } catch (const TScrewError& e) {
    EXPECT_EQ(e.Kind(), TScrewErrorKind::StepLimit);
    EXPECT_EQ(std::string(e.what()).rfind("The march stalls where the channel's depth closes", 0), 0u) << e.what();
    ASSERT_TRUE(e.Position());
    EXPECT_GT(*e.Position(), 89.9);  // within the last tenth of a cm of the 90 cm zone
    EXPECT_LT(*e.Position(), 90);
  }
}

// A melt whose plate fails inside a numeric library (a root finder given
// ends without a root between them) is the march's own fault with a
// sentence and the place along the screw, never the library's exception; a
// flow index whose reciprocal leaves the number range is refused as a melt.
TEST(March, ANumericLibrarysFailureIsTheMarchsOwnFault) {
  struct TFailingMelt final : TChannelMelt {
    double Viscosity(double, double) const override { return 2000; }
    TPlate Plate(double, double, double, double) const override {
      std::uintmax_t iterations = 20;
      const auto noRoot = [](double x) { return x * x + 1; };
      (void)boost::math::tools::toms748_solve(noRoot, 0.0, 1.0, boost::math::tools::eps_tolerance<double>(40),
                                              iterations);
      return {};
    }
  };
  const TInputValues v = InitialInputValues();
  const TFailingMelt failing;
  const TFlowCondition conditions[] = {TGivenOutput{50}, TGivenDischargePressure{100}};
  for (const TFlowCondition& condition : conditions) {
    SCOPED_TRACE(condition.index());
    try {
      MarchScrew(ScrewDesignOf(v), DefaultZones(v), failing, {}, condition);
      ADD_FAILURE() << "accepted";
    } catch (const TScrewError& e) {
      EXPECT_EQ(e.Kind(), TScrewErrorKind::NoSolution);
      EXPECT_EQ(std::string(e.what()),
                "The melt's channel flow has no answer for these conditions: its search meets no root between its "
                "ends, or a value that is not a number");
      EXPECT_EQ(e.Position(), 0.0);
    }
  }

  melt::TMelt subnormal;
  subnormal.Model = melt::TMeltModel::PowerLaw;
  subnormal.Consistency = 20000;
  subnormal.FlowIndex = 1e-320;
  try {
    const std::unique_ptr<TChannelMelt> m = MakeChannelMelt(subnormal, 2000);
    MarchScrew(ScrewDesignOf(v), DefaultZones(v), *m, {}, TGivenOutput{100});
    ADD_FAILURE() << "accepted";
  } catch (const TScrewError& e) {
    EXPECT_EQ(e.Kind(), TScrewErrorKind::Melt);
    EXPECT_EQ(std::string(e.what()), "The flow index is too small: 1/n leaves the number range");
    EXPECT_EQ(e.Value(), 1e-320);
  }
}

}  // namespace
}  // namespace morvane::screw
